// Text flags: short notes placed on a picture while measurement is on, kept as measurement rows
// of the third kind.
#pragma once

#include <QPoint>
#include <QString>

#include <cstdint>
#include <optional>

#include "storage/ClinicRecords.h"

namespace kadrix::clinical::editor {

inline constexpr int FlagTextMaxLength = 16;
inline constexpr uint32_t FlagTextColour = 0x00FF80;  // red 128, green 255, blue 0
inline constexpr int FlagTextPoints = 12;
inline constexpr const char* FlagTextFace = "宋体";
inline constexpr double FlagMeasureValue = 9999;

// What the entry holds after typing: at most 16 characters, the rest not taken.
QString limitedFlagText(const QString& typed);
// The text to write: the entry without surrounding blanks; nothing for blanks only.
std::optional<QString> flagTextToWrite(const QString& entry);
// The row a written note adds.
MeasurementRecord noteRow(QPoint anchor, const QString& text);

}  // namespace kadrix::clinical::editor
