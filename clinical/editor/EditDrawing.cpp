/*
 * Turns stored arrow, measurement and processing records into ordered DrawStep lists. Small
 * helpers build Line and Text steps, find the first Standard row and add notes and measured lines.
 * arrowSteps, measureDrawing and storedEditSteps assemble these in a fixed order: crop inversion,
 * arrows, notes, the standard, then measured lines. Measured lengths depend on the calibration
 * taken from the first standard row, so they are added only after it is found.
 */
#include "editor/EditDrawing.h"

#include <algorithm>
#include <climits>

#include "editor/ArrowGeometry.h"

namespace kadrix::clinical::editor {

namespace {

QPoint beginOf(const MeasurementRecord& row) {
    return {row.BeginPosX, row.BeginPosY};
}
QPoint endOf(const MeasurementRecord& row) {
    return {row.EndPosX, row.EndPosY};
}

DrawStep line(QPoint from, QPoint to, int width, uint32_t colour, PenMode mode) {
    return {DrawStep::Line, from, to, {}, {}, width, colour, mode};
}
DrawStep text(QPoint at, const QString& what) {
    return {DrawStep::Text, at, {}, {}, what, 0, 0, PenMode::Copy};
}

// Only the first Standard row counts; later ones are neither drawn nor used for calibration.
const MeasurementRecord* firstStandard(const std::vector<MeasurementRecord>& rows) {
    for (const MeasurementRecord& row : rows) {
        if (row.iType == int32_t(MeasureKind::Standard))
            return &row;
    }
    return nullptr;
}

// Notes are drawn at their row's begin point with its Memo, wherever they sit in the list.
void addNotes(std::vector<DrawStep>& steps, const std::vector<MeasurementRecord>& rows) {
    for (const MeasurementRecord& row : rows) {
        if (row.iType == int32_t(MeasureKind::TextFlag))
            steps.push_back(text(beginOf(row), QString::fromStdString(row.Memo)));
    }
}

// The measured lines against `calibration`; a line is labelled only when a length exists.
void addMeasuredLines(std::vector<DrawStep>& steps, const std::vector<MeasurementRecord>& rows,
                      const Calibration& calibration, int width, uint32_t colour) {
    for (const MeasurementRecord& row : rows) {
        if (row.iType != int32_t(MeasureKind::MeasuredLine))
            continue;
        steps.push_back(line(beginOf(row), endOf(row), width, colour, PenMode::NotXor));
        // The length is the pixel distance passed through the calibration; the label goes at
        // labelPoint's halved coordinate sums.
        if (const auto length =
                measuredLength(pointDistance(beginOf(row), endOf(row)), calibration))
            steps.push_back(text(labelPoint(beginOf(row), endOf(row)), lengthText(*length)));
    }
}

}  // namespace

std::vector<DrawStep> arrowSteps(const ArrowRecord& a, PenMode mode) {
    const QPoint begin(a.BeginPosX, a.BeginPosY), end(a.EndPosX, a.EndPosY);
    // The signed stored colour converts modulo 2^32, keeping its bit pattern.
    const uint32_t colour = uint32_t(a.LineColor);
    std::vector<DrawStep> steps{line(begin, end, a.LineSize, colour, mode)};
    // A zero-length arrow gets only its shaft, since arrowBarbs has no direction to turn.
    if (const auto barbs = arrowBarbs(begin, end)) {
        steps.push_back(line(end, barbs->first, a.LineSize, colour, mode));
        steps.push_back(line(end, barbs->second, a.LineSize, colour, mode));
    }
    return steps;
}

MeasureDrawing measureDrawing(const std::vector<MeasurementRecord>& rows, int penWidth,
                              uint32_t penColour) {
    MeasureDrawing drawing;
    addNotes(drawing.steps, rows);
    const MeasurementRecord* standard = firstStandard(rows);
    // Without a standard the drawing keeps its default calibration and shows no scale bar.
    if (!standard)
        return drawing;
    drawing.steps.push_back(
        line(beginOf(*standard), endOf(*standard), penWidth, penColour, PenMode::NotXor));
    // The standard's pixel length and its MeasureValue form the calibration the measured lines use
    // below.
    drawing.calibration =
        calibrated(pointDistance(beginOf(*standard), endOf(*standard)), standard->MeasureValue);
    // Here the standard is labelled with standardText; storedEditSteps uses lengthText instead.
    drawing.steps.push_back(text(labelPoint(beginOf(*standard), endOf(*standard)),
                                 standardText(standard->MeasureValue)));
    drawing.scaleBar = true;
    addMeasuredLines(drawing.steps, rows, drawing.calibration, penWidth, penColour);
    return drawing;
}

std::vector<DrawStep> storedEditSteps(const ProcessingRecord& r,
                                      const std::vector<ArrowRecord>& arrows,
                                      const std::vector<MeasurementRecord>& measures,
                                      QSize bitmap) {
    std::vector<DrawStep> steps;
    // Each part is applied only for a flag of exactly 1; any other value skips it.
    if (r.ClipFlag == 1) {
        const int w = bitmap.width(), h = bitmap.height();
        const int left = r.ClipLeft, top = r.ClipTop;
        // Stored values may be anything: their sums are taken without overflow.
        const auto sum = [](int32_t a, int32_t b) {
            return int(std::clamp<int64_t>(int64_t(a) + b, INT_MIN, INT_MAX));
        };
        // Right and bottom are exclusive, e.g. ClipLeft 10 and ClipWidth 80 give right 90.
        const int right = sum(r.ClipLeft, r.ClipWidth), bottom = sum(r.ClipTop, r.ClipHeight);
        // Corners as given, the far ones exclusive, kept inside the bitmap; an area turned
        // inside out is empty rather than flipped.
        const auto invert = [&](int x1, int y1, int x2, int y2) {
            x1 = std::clamp(x1, 0, w), x2 = std::clamp(x2, 0, w);
            y1 = std::clamp(y1, 0, h), y2 = std::clamp(y2, 0, h);
            if (x2 > x1 && y2 > y1)
                steps.push_back({DrawStep::Invert,
                                 {},
                                 {},
                                 QRect(x1, y1, x2 - x1, y2 - y1),
                                 {},
                                 0,
                                 White,
                                 PenMode::Xor});
        };
        // The four bands are full-height strips left and right of the crop, then the parts above
        // and below it between them. E.g. a 100 x 100 bitmap cropped at (10, 20, 80, 60) inverts
        // (0,0,10,100), (90,0,10,100), (10,0,80,20) and (10,80,80,20).
        invert(0, 0, left, h);
        invert(right, 0, w, h);
        invert(left, 0, right, top);
        invert(left, bottom, right, h);
    }
    if (r.LineFlag == 1) {
        for (const ArrowRecord& arrow : arrows) {
            // Each arrow's pen mode comes from rubberBandMode of its own colour.
            const auto shaft = arrowSteps(arrow, rubberBandMode(uint32_t(arrow.LineColor)));
            steps.insert(steps.end(), shaft.begin(), shaft.end());
        }
    }
    if (r.MeasureFlag == 1) {
        addNotes(steps, measures);
        if (const MeasurementRecord* standard = firstStandard(measures)) {
            // The stored view ignores the window's pen: lines are 3 wide in colour 0.
            steps.push_back(line(beginOf(*standard), endOf(*standard), 3, 0, PenMode::NotXor));
            steps.push_back(text(labelPoint(beginOf(*standard), endOf(*standard)),
                                 lengthText(standard->MeasureValue)));
            // The calibration is rebuilt on each call and not returned; only the measured lines
            // here use it.
            const Calibration calibration = calibrated(
                pointDistance(beginOf(*standard), endOf(*standard)), standard->MeasureValue);
            addMeasuredLines(steps, measures, calibration, 3, 0);
        }
    }
    return steps;
}

}  // namespace kadrix::clinical::editor
