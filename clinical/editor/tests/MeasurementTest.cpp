/*
 * Checks measuring. With no standard yet, a released line asks for the standard's length, and
 * later lines are scaled by it. Texts have two decimals. A standard's length entry is checked,
 * with a prompt for each kind of refusal. Rows for standards and lines store the standard's
 * length, and the scale bar is sized against its panel.
 */
#include <gtest/gtest.h>

#include "editor/Measurement.h"

namespace kadrix::clinical::editor {
namespace {

TEST(Measurement, ACalibratedStandardScalesLaterLines) {
    Calibration calibration;
    const auto ask = measureRelease(calibration, {100, 100}, {300, 100});
    ASSERT_TRUE(std::holds_alternative<AskStandard>(ask));
    calibration = calibrated(std::get<AskStandard>(ask).pixels, 50);
    EXPECT_EQ(unitLengthText(calibration.standardLength), "单位长度50.00MM");
    EXPECT_EQ(standardText(calibration.standardLength), "标准50.00MM");

    const auto line = measureRelease(calibration, {10, 10}, {10, 90});
    ASSERT_TRUE(std::holds_alternative<MeasuredLine>(line));
    EXPECT_EQ(lengthText(std::get<MeasuredLine>(line).length), "20.00MM");
    // The 80-pixel line at a standard of 200 pixels for 50 mm reads 20 mm, with its label at the
    // midpoint (10, 50).
    EXPECT_EQ(std::get<MeasuredLine>(line).label, QPoint(10, 50));
}

TEST(Measurement, ShortLinesAndMissingStandardsGiveNothing) {
    Calibration none;
    // A standard below one pixel is ignored and the next line calibrates again.
    EXPECT_TRUE(std::holds_alternative<IgnoreLine>(measureRelease(none, {5, 5}, {5, 5})));
    EXPECT_TRUE(std::holds_alternative<AskStandard>(measureRelease(none, {5, 5}, {6, 5})));
    const Calibration made = calibrated(200, 50);
    EXPECT_TRUE(std::holds_alternative<IgnoreLine>(measureRelease(made, {5, 5}, {5, 5})));
    // A length can only be scaled once a standard with a nonzero pixel length exists.
    EXPECT_FALSE(measuredLength(10, none));
    // A stored standard without length cannot scale anything.
    EXPECT_FALSE(measuredLength(10, calibrated(0, 50)));
}

TEST(Measurement, TextsHaveTwoDecimals) {
    struct Case {
        double mm;
        const char* text;
    } const cases[] = {{0, "0.00MM"},
                       {20, "20.00MM"},
                       {1.005, "1.00MM"},
                       {12.345678, "12.35MM"},
                       {-3.5, "-3.50MM"}};
    for (const Case& c : cases) EXPECT_EQ(lengthText(c.mm), c.text);
    // A standard of 0 mm labels every line 0.00.
    EXPECT_EQ(lengthText(*measuredLength(80, calibrated(200, 0))), "0.00MM");
}

TEST(Measurement, RowsKeepTheStandardsLength) {
    const MeasurementRecord standard = standardRow({1, 2}, {3, 4}, 50);
    // Both rows store the standard's 50, not the line's own length; only the kind, 1 or 2, tells
    // them apart.
    EXPECT_EQ(standard, (MeasurementRecord{0, 1, 2, 3, 4, 50, 1, ""}));
    const MeasurementRecord line = measuredRow({5, 6}, {7, 8}, 50);
    EXPECT_EQ(line, (MeasurementRecord{0, 5, 6, 7, 8, 50, 2, ""}));
}

TEST(Measurement, StandardEntryTakesZeroAndRefusesTheRest) {
    struct Case {
        const char* entry;
        std::optional<double> mm;
        const char* prompt;
    } const cases[] = {
        {"50", 50.0, ""},
        {"0", 0.0, ""},
        {"12.5", 12.5, ""},
        {"", std::nullopt, "标尺长度必须设置！"},
        {"abc", std::nullopt, "非法数据，请重新输入！"},
        {"inf", std::nullopt, "非法数据，请重新输入！"},
        {"nan", std::nullopt, "非法数据，请重新输入！"},
        {"-1", std::nullopt, "标尺长度不能小于零！"},
    };
    // Zero is accepted, but empty, non-numeric, infinite, NaN and negative entries are refused,
    // each with its own prompt and no length.
    for (const Case& c : cases) {
        const EntryCheck check = checkStandardEntry(c.entry);
        EXPECT_EQ(check.millimetres, c.mm) << c.entry;
        EXPECT_EQ(check.prompt, QString(c.prompt)) << c.entry;
    }
}

TEST(Measurement, ScaleBarFitsThePanelOrWidensItOrShortens) {
    struct Case {
        double pixels;
        int picture, panel, toolPanel;
        int pictureWidth, panelWidth, x0, n;
    } const cases[] = {
        {100, 160, 160, 700, 160, 160, 30, 100},   // fits the panel
        {200.5, 160, 160, 700, 210, 220, 5, 200},  // wider: the panel grows to n + 20
        {201.5, 160, 160, 700, 212, 222, 5, 202},  // n rounds halves to even
        {900, 160, 160, 700, 910, 180, 10, 160},   // wider than the tool panel: 160 long
    };
    for (const Case& c : cases) {
        // When the pixels fit the panel, the bar is that long and centred: (160 - 100) / 2 = 30.
        // At 200.5 the length rounds to 200, the picture widens to 210 and the panel to 200 + 20.
        // Past the 700 tool panel the bar is held at 160. The bracket's second point sits at x0 on
        // y 20 and its fourth at x0 + n on y 15.
        const ScaleBar bar = scaleBar(c.pixels, c.picture, c.panel, c.toolPanel);
        EXPECT_EQ(bar.pictureWidth, c.pictureWidth) << c.pixels;
        EXPECT_EQ(bar.panelWidth, c.panelWidth) << c.pixels;
        EXPECT_EQ(bar.x0, c.x0) << c.pixels;
        EXPECT_EQ(bar.n, c.n) << c.pixels;
        EXPECT_EQ(bar.bracket[1], QPoint(c.x0, 20));
        EXPECT_EQ(bar.bracket[3], QPoint(c.x0 + c.n, 15));
    }
}

}  // namespace
}  // namespace kadrix::clinical::editor
