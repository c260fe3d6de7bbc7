// What is drawn, in order, for the arrows and measurement rows of a picture: in the zoom window
// (arrows copied, measurements in not-xor) and on a thumbnail's full-size bitmap from the stored
// record. A painter carries the steps out; nothing here touches pixels.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>
#include <vector>

#include "editor/Measurement.h"
#include "editor/PenChoice.h"
#include "storage/ClinicRecords.h"

namespace kadrix::clinical::editor {

struct DrawStep {
    enum Kind { Line, Text, Invert } kind = Line;
    QPoint from, to;  // a line's ends; a text's top-left in `from`
    QRect area;       // an inverted area
    QString text;     // transparent background
    int width = 0;
    uint32_t colour = 0;
    PenMode mode = PenMode::Copy;
    friend bool operator==(const DrawStep&, const DrawStep&) = default;
};

// An arrow: the shaft, then the barbs when it has length.
std::vector<DrawStep> arrowSteps(const ArrowRecord& arrow, PenMode mode);

// The zoom window's redraw of the measurement list: notes, then the first standard (its line,
// "标准%fMM" and the scale bar), then the measured lines with their lengths. Without a standard
// only the notes are drawn and the next line calibrates.
struct MeasureDrawing {
    std::vector<DrawStep> steps;
    Calibration calibration;
    bool scaleBar = false;  // the scale panel shows the calibration
};
MeasureDrawing measureDrawing(const std::vector<MeasurementRecord>& rows, int penWidth,
                              uint32_t penColour);

// A stored record drawn outside the zoom window, after its quality: the four areas outside the
// crop inverted, the arrows (white in xor, others in not-xor), the notes, the first standard
// with "%fMM" of its length and, only with a standard, the measured lines, all 3 wide.
std::vector<DrawStep> storedEditSteps(const ProcessingRecord& record,
                                      const std::vector<ArrowRecord>& arrows,
                                      const std::vector<MeasurementRecord>& measures, QSize bitmap);

}  // namespace kadrix::clinical::editor
