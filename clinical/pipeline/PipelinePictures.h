// The pictures the pipeline makes of files it cannot show as they are: a video's thumbnail and
// the JPEG of a TIF capture.
#pragma once

#include <string>

namespace kadrix::clinical {

// Frame 3 of the video's first video stream, written as <exe>move.bmp and as the JPEG
// <exe>TempPictrue/<name>.jpg at quality 50; the JPEG's name. Empty when no frame could be
// taken (a damaged file, no video stream, a stream shorter than four frames): move.bmp is then
// left as it was, so the film picture stays whole.
std::string makeVideoThumbnail(const std::string& exe, const std::string& video);

// The JPEG beside a TIF (its name with ".jpg", or the next free name when a file of that name
// is there already); then the TIF goes. The JPEG's name; a TIF that cannot be read raises
// std::runtime_error and stays, and a TIF that cannot be deleted is left beside its JPEG.
std::string convertTifToJpg(const std::string& tif);

}  // namespace kadrix::clinical
