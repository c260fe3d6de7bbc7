// The picture-archive server as the module and the server agree on it: the server's class and
// interface identifiers, and the slots of its 39-slot image description. Hosts that provide the
// server include this header too, so both sides read one definition.
#pragma once

namespace kadrix::clinical {

inline constexpr const char* ArchiveClassId = "{6F1D2C3B-8A4E-4B5F-9C7D-0E1F2A3B4C5D}";
inline constexpr const char* ArchiveInterfaceId = "{6F1D2C3B-8A4E-4B5F-9C7D-0E1F2A3B4C5E}";

// Slots whose meaning the module or the server uses; the others belong to the server.
namespace image_slot {
inline constexpr int TechNo = 2;
inline constexpr int HospNo = 3;
inline constexpr int PatName = 4;
inline constexpr int Birthday = 6;
inline constexpr int Sex = 7;
inline constexpr int Age = 8;
inline constexpr int ApplyNo = 9;
inline constexpr int StudyKey = 11;
inline constexpr int SeriesKey = 15;
inline constexpr int Modality = 16;
inline constexpr int ImageUID = 24;
inline constexpr int File = 26;
inline constexpr int FileType = 31;
inline constexpr int ImageID = 34;
inline constexpr int Kind = 35;
// The description's length; slot 38 stays unset.
inline constexpr int Count = 39;
// A description from the server needs every slot up to 37.
inline constexpr int MinimumCount = 38;
}  // namespace image_slot

}  // namespace kadrix::clinical
