// Calibrated measurement: the first line drawn on a picture is the standard whose real length
// the operator types in millimetres; every later line's length is scaled from it. Also the texts
// written for them and the scale bar under the picture.
#pragma once

#include <QPoint>
#include <QString>

#include <array>
#include <optional>
#include <variant>

#include "storage/ClinicRecords.h"

namespace kadrix::clinical::editor {

struct Calibration {
    bool needed = true;
    double standardLength = 0;  // mm
    double standardPixels = 0;  // picture pixels
};

// "%fMM" and its two companions, two decimals and a point.
QString lengthText(double mm);
QString unitLengthText(double mm);  // the scale panel's label
QString standardText(double mm);    // written at the standard line

// A measured line's length: its pixels over the standard's pixels times the standard's length;
// nothing while there is no standard of at least one pixel.
std::optional<double> measuredLength(double pixels, const Calibration& calibration);

// What releasing the mouse after a measuring drag does.
struct IgnoreLine {};  // a standard below one pixel or a measured line of length 0
struct AskStandard {   // open the calibration dialog
    double pixels;
};
struct MeasuredLine {
    double length;  // mm
    QPoint label;
};
using MeasureRelease = std::variant<IgnoreLine, AskStandard, MeasuredLine>;
MeasureRelease measureRelease(const Calibration& calibration, QPoint begin, QPoint release);

// The operator's standard accepted: the calibration it makes.
Calibration calibrated(double standardPixels, double millimetres);

// Rows of the measurement list (the view appends them only for an image with a database id).
MeasurementRecord standardRow(QPoint begin, QPoint end, double millimetres);
// A measured line keeps the standard's length of its time; its shown length is always recomputed.
MeasurementRecord measuredRow(QPoint begin, QPoint end, double standardLength);

// The calibration dialog's entry: a number of at least 0 (0 is taken), or the prompt to show.
struct EntryCheck {
    std::optional<double> millimetres;
    QString prompt;
    bool selectAll = false;  // the prompt also selects the entry's text
};
EntryCheck checkStandardEntry(const QString& entry);

// The scale bar: an open bracket n pixels wide (n = the standard's pixels rounded) on the scale
// picture, the scale panel widened or the bar shortened to 160 when the room runs out.
struct ScaleBar {
    int pictureWidth = 0;  // the scale picture, at least n + 10
    int panelWidth = 0;    // the scale panel
    int x0 = 0;
    int n = 0;
    std::array<QPoint, 4> bracket;  // down, across, up
};
ScaleBar scaleBar(double standardPixels, int pictureWidth, int panelWidth, int toolPanelWidth);

}  // namespace kadrix::clinical::editor
