/*
 * Turns drawn lines into millimetre lengths against a standard line, and builds the texts, list
 * rows, entry check and scale bar around that standard. A mouse release goes through
 * measureRelease. While no calibration exists it asks for the standard. The operator's accepted
 * length then goes through calibrated into the Calibration that measuredLength divides by.
 * standardRow and measuredRow make the stored rows, and scaleBar sizes its bracket from the same
 * standard pixels.
 */
#include "editor/Measurement.h"

#include <QLocale>

#include <cmath>

#include "editor/ArrowGeometry.h"
#include "editor/Rounding.h"

namespace kadrix::clinical::editor {

QString lengthText(double mm) {
    // Always two decimals with a point, whatever the locale: 3.5 gives "3.50MM".
    return QString::number(mm, 'f', 2) + "MM";
}

QString unitLengthText(double mm) {
    return "单位长度" + lengthText(mm);
}

QString standardText(double mm) {
    return "标准" + lengthText(mm);
}

std::optional<double> measuredLength(double pixels, const Calibration& calibration) {
    // The negated comparison also turns away a NaN standard. A standard of 0.4 pixels or NaN gives
    // no length, so the division below never has a divisor under 1.
    if (calibration.needed || !(calibration.standardPixels >= 1.0))
        return std::nullopt;
    // Example: a 150-pixel line with a 50-pixel standard of 10 mm gives 150 / 50 * 10 = 30 mm.
    return pixels / calibration.standardPixels * calibration.standardLength;
}

MeasureRelease measureRelease(const Calibration& calibration, QPoint begin, QPoint release) {
    const double pixels = pointDistance(begin, release);
    if (calibration.needed) {
        if (pixels < 1.0)
            return IgnoreLine{};
        return AskStandard{pixels};
    }
    const std::optional<double> length = measuredLength(pixels, calibration);
    // A release on the press point, or no usable standard, draws nothing. A positive length of 0
    // mm, from a 0 mm standard, still goes through as a measured line.
    if (pixels == 0 || !length)
        return IgnoreLine{};
    return MeasuredLine{*length, labelPoint(begin, release)};
}

Calibration calibrated(double standardPixels, double millimetres) {
    return {false, millimetres, standardPixels};
}

MeasurementRecord standardRow(QPoint begin, QPoint end, double millimetres) {
    return {0, begin.x(), begin.y(), end.x(), end.y(), millimetres, int32_t(MeasureKind::Standard),
            {}};
}

// The stored value is the standard's length, not this line's own length.
MeasurementRecord measuredRow(QPoint begin, QPoint end, double standardLength) {
    return {0,
            begin.x(),
            begin.y(),
            end.x(),
            end.y(),
            standardLength,
            int32_t(MeasureKind::MeasuredLine),
            {}};
}

EntryCheck checkStandardEntry(const QString& entry) {
    if (entry.isEmpty())
        return {std::nullopt, "标尺长度必须设置！", false};
    bool ok = false;
    // Read in the system locale, so a decimal comma is accepted where the locale writes one.
    const double value = QLocale::system().toDouble(entry, &ok);
    // Infinity and not-a-number read as numbers but measure nothing.
    if (!ok || !std::isfinite(value))
        return {std::nullopt, "非法数据，请重新输入！", true};
    // Zero passes, so a 0 mm standard is accepted, and every later line then measures 0 mm.
    if (value < 0)
        return {std::nullopt, "标尺长度不能小于零！", true};
    return {value, {}, false};
}

ScaleBar scaleBar(double standardPixels, int pictureWidth, int panelWidth, int toolPanelWidth) {
    ScaleBar bar;
    // Half-to-even rounding: 99.5 pixels gives n = 100.
    bar.n = roundHalfEven(standardPixels);
    // The picture is widened to leave at least 5 pixels on each side of the bar: a 60-wide picture
    // with n = 100 becomes 110.
    bar.pictureWidth = std::max(pictureWidth, bar.n + 10);
    bar.panelWidth = panelWidth;
    if (panelWidth >= bar.n) {
        bar.x0 = (bar.pictureWidth - bar.n) / 2;
    } else if (toolPanelWidth >= bar.n) {
        bar.panelWidth = bar.n + 20;
        // The tool panel is wide enough but the scale panel is not, so the scale panel grows to n
        // plus 20.
        bar.x0 = (bar.pictureWidth - bar.n) / 2;
    } else {
        // No panel fits the bar, so it becomes a fixed 160-pixel bar at x 10 in a 180-wide panel,
        // no longer the standard's length.
        bar.panelWidth = 180;
        bar.x0 = 10;
        bar.n = 160;
    }
    // The legs run from y 15 down to 20 and the crossbar sits at y 20, so each leg is 5 pixels
    // long.
    bar.bracket = {QPoint(bar.x0, 15), QPoint(bar.x0, 20), QPoint(bar.x0 + bar.n, 20),
                   QPoint(bar.x0 + bar.n, 15)};
    return bar;
}

}  // namespace kadrix::clinical::editor
