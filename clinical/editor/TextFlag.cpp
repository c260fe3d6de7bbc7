/*
 * Cuts and trims the text of a note placed on the picture, and turns it into a measurement row of
 * the text-flag kind anchored at one point.
 */
#include "editor/TextFlag.h"

namespace kadrix::clinical::editor {

QString limitedFlagText(const QString& typed) {
    QString text = typed.left(FlagTextMaxLength);
    // Never half a character outside the basic plane.
    if (text.size() == FlagTextMaxLength && text.back().isHighSurrogate())
        text.chop(1);
    return text;
}

std::optional<QString> flagTextToWrite(const QString& entry) {
    const QString text = entry.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

MeasurementRecord noteRow(QPoint anchor, const QString& text) {
    // The end point is zeroed and FlagMeasureValue fills fields a note does not use. The text is
    // limited again here even if the caller skipped limitedFlagText.
    return {0,
            anchor.x(),
            anchor.y(),
            0,
            0,
            FlagMeasureValue,
            int32_t(MeasureKind::TextFlag),
            limitedFlagText(text).toStdString()};
}

}  // namespace kadrix::clinical::editor
