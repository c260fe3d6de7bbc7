// The main window's delete: the three-way question, and the copy of the images a "No" keeps in
// the examination's cache folder before they leave the list.
#pragma once

#include <string>
#include <vector>

namespace kadrix::clinical {

inline constexpr const char* DeleteQuestionText =
    "确实要彻底删除所选的图像吗？\r\n选择\"是\"  ——彻底删除图像；\r\n选择\"否\"  "
    "——已经保存过的图像将转移到缓存目录下；\r\n选择\"取消\"——不删除图像";
inline constexpr const char* DeleteFailedText = "删除文件失败！";
inline constexpr const char* RefreshQuestionText = "暂存中的标志将重置，是否继续？";
inline constexpr const char* ClearTempQuestionText = "是否清除暂存中所有图像?";

enum class DeleteAnswer { Yes, No, Cancel };

// The three-way answer: 6 yes, 7 no, anything else cancel.
DeleteAnswer deleteAnswerOf(int answer);

// Copies each file, in order, to the next free numbered name in `folder` with the file's own
// extension, never over a file. A file that cannot be copied is passed over. Returns the copies.
std::vector<std::string> copyToCacheFolder(const std::vector<std::string>& files,
                                           const std::string& folder);

// The extension is one of the movie types (the setting's text, as ".Avi|.Mpg|"), compared without
// regard to case.
bool IsMovieExtension(const std::string& extension, const std::string& movieTypes);

}  // namespace kadrix::clinical
