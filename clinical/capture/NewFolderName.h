// The names the new folder dialog gives: a typed name, refused when it holds a character no
// folder name may hold (the "~" included, which only registered patients' folders carry), or a
// name built from a registered patient, "<name>~<application number>".
#pragma once

#include <optional>
#include <string>

namespace kadrix::clinical::capture {

// The refusal of a typed name, or none when it can be used as it stands.
std::optional<std::string> typedFolderNameRefusal(const std::string& typed);

// "张三" and 12345 give "张三~12345"; a "~" in the name becomes "_", the other characters no
// folder name may hold too.
std::string patientFolderName(const std::string& patientName, const std::string& applyNo);

}  // namespace kadrix::clinical::capture
