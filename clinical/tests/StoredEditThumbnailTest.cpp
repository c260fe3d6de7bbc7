// Stored edits on the thumbnails of the lists, read from a workstation site's database and drawn
// on the full-size picture before it is reduced.
#include <gtest/gtest.h>

#include <QImageReader>
#include <QPainter>

#include <sys/stat.h>
#include <climits>
#include <stdexcept>

#include "SiteFixture.h"
#include "storage/ImageInfo_u.h"
#include "storage/Statements.h"
#include "thumbnails/StoredEditSource.h"

namespace kadrix::clinical::thumbnails {
namespace {

class StoredEditThumbnailTest : public kadrix::testing::SiteTest {
  protected:
    void SetUp() override {
        SiteTest::SetUp();
        data.emplace(moduleServices().data());
    }

    // A gradient picture, so that every inverted or drawn pixel differs from its neighbours.
    std::string picture(const std::string& name, QSize size = {320, 240}) {
        QImage image(size, QImage::Format_RGB32);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                image.setPixel(x, y, qRgb(x * 255 / size.width(), y * 255 / size.height(), 90));
        const std::string file = (root_ / name).string();
        EXPECT_TRUE(image.save(QString::fromStdString(file), nullptr, 95));
        return file;
    }
    static TImageItemInfo entry(int32_t imageId, const std::string& file) {
        TImageItemInfo e;
        e.ImageID = imageId;
        e.FileName = e.ShowFile = file;
        return e;
    }
    // A save as the zoom window makes it.
    void store(int32_t imageId, const ProcessingRecord& record,
               const std::vector<ArrowRecord>& arrows = {},
               const std::vector<MeasurementRecord>& measures = {}) {
        data->execSql(sql::replaceEdits(imageId, record));
        for (const ArrowRecord& a : arrows) data->execSql(sql::insertArrow(imageId, a));
        for (const MeasurementRecord& m : measures)
            data->execSql(sql::insertMeasurement(imageId, m));
    }
    static Thumbnail thumbnailOf(const std::string& file,
                                 std::shared_ptr<const ThumbnailEdits> edits) {
        ThumbnailRequest request;
        request.file = file;
        struct stat info {};
        EXPECT_EQ(::stat(file.c_str(), &info), 0);
        request.modified = int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
        request.bytes = info.st_size;
        request.box = QSize(150, 112);
        request.edits = std::move(edits);
        return makeThumbnail(request);
    }

    std::optional<DataService> data;
    StoredEditSource source{[this] { return data ? &*data : nullptr; }};
};

MeasurementRecord measureRow(int iType, QPoint from, QPoint to, double value) {
    MeasurementRecord m;
    m.BeginPosX = from.x(), m.BeginPosY = from.y(), m.EndPosX = to.x(), m.EndPosY = to.y();
    m.MeasureValue = value;
    m.iType = iType;
    return m;
}

TEST_F(StoredEditThumbnailTest, CropArrowsAndMeasurementAreDrawnBeforeTheReduction) {
    const std::string file = picture("edited.jpg");
    ProcessingRecord record;
    record.ClipFlag = 1;
    record.ClipLeft = 40, record.ClipTop = 30, record.ClipWidth = 200, record.ClipHeight = 150;
    record.LineFlag = 1;
    record.MeasureFlag = 1;
    store(7, record, {{100, 100, 160, 100, 3, 0x0000FF}, {30, 200, 30, 120, 2, 0xFFFFFF}},
          {measureRow(1, {20, 200}, {220, 200}, 50), measureRow(2, {20, 225}, {100, 225}, 50)});

    const auto edits = source.editsFor(entry(7, file));
    ASSERT_NE(edits, nullptr);
    const Thumbnail made = thumbnailOf(file, edits);
    ASSERT_FALSE(made.picture.isNull());

    // The same picture made here by hand: the file's pixels, the four areas outside the crop
    // inverted, the red arrow in not-xor with its barbs, the white one in xor, then the standard
    // and the measured line in not-xor, black, 3 wide, each labelled at its midpoint.
    QImageReader reader(QString::fromStdString(file));
    reader.setAutoTransform(false);
    QImage expected = reader.read().convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x)
            if (!QRect(40, 30, 200, 150).contains(x, y))
                expected.setPixel(x, y, expected.pixel(x, y) ^ 0xFFFFFF);
    {
        QPainter p(&expected);
        const auto line = [&p](QPoint a, QPoint b, QColor colour, int width,
                               QPainter::CompositionMode mode) {
            p.setCompositionMode(mode);
            p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(a, b);
        };
        const auto notXor = QPainter::RasterOp_NotSourceXorDestination;
        line({100, 100}, {160, 100}, Qt::red, 3, notXor);
        line({160, 100}, {151, 95}, Qt::red, 3, notXor);
        line({160, 100}, {151, 105}, Qt::red, 3, notXor);
        const auto xorMode = QPainter::RasterOp_SourceXorDestination;
        line({30, 200}, {30, 120}, Qt::white, 2, xorMode);
        line({30, 120}, {37, 132}, Qt::white, 2, xorMode);
        line({30, 120}, {23, 132}, Qt::white, 2, xorMode);
        line({20, 200}, {220, 200}, Qt::black, 3, notXor);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.setPen(Qt::black);
        const int ascent = QFontMetrics(p.font()).ascent();
        p.drawText(QPoint(120, 200 + ascent), "50.00MM");
        line({20, 225}, {100, 225}, Qt::black, 3, notXor);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.drawText(QPoint(60, 225 + ascent), "20.00MM");
    }
    expected = expected.convertToFormat(QImage::Format_BGR888)
                   .scaled(thumbnailSize(expected.size(), {150, 112}), Qt::IgnoreAspectRatio,
                           Qt::SmoothTransformation);
    EXPECT_EQ(made.picture.convertToFormat(QImage::Format_RGB32),
              expected.convertToFormat(QImage::Format_RGB32));
    // And the edits are really there: the plain thumbnail differs.
    EXPECT_NE(thumbnailOf(file, nullptr).picture.convertToFormat(QImage::Format_RGB32),
              made.picture.convertToFormat(QImage::Format_RGB32));
}

TEST_F(StoredEditThumbnailTest, QualityIsAdjustedFirstAndOnlyWhenItsFlagIsSet) {
    const std::string file = picture("quality.jpg", {64, 48});
    const auto meanRed = [](const QImage& picture) {
        double sum = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) sum += qRed(picture.pixel(x, y));
        return sum / (picture.width() * picture.height());
    };
    const double plain = meanRed(thumbnailOf(file, nullptr).picture);
    ProcessingRecord record;
    record.Brightness = 40;
    store(14, record);
    EXPECT_EQ(meanRed(thumbnailOf(file, source.editsFor(entry(14, file))).picture), plain);
    record.QualityFlag = 1;
    store(15, record);
    // Brightness 40 on the slider adds 400 / 1000 of full scale to every channel.
    EXPECT_GT(meanRed(thumbnailOf(file, source.editsFor(entry(15, file))).picture), plain + 60);
}

TEST_F(StoredEditThumbnailTest, ASavedEditGetsANewKeyOnceTheListsReload) {
    const std::string file = picture("saved.jpg");
    ProcessingRecord record;
    record.LineFlag = 1;
    store(8, record, {{10, 10, 60, 10, 3, 0xFF}});
    const auto before = source.editsFor(entry(8, file));
    ASSERT_NE(before, nullptr);

    store(8, record, {{10, 10, 60, 40, 3, 0xFF}});
    // Read once per image: until the lists reload, every drawing of the cell gets the same.
    EXPECT_EQ(source.editsFor(entry(8, file)), before);
    source.clear();
    const auto after = source.editsFor(entry(8, file));
    ASSERT_NE(after, nullptr);
    EXPECT_NE(after->key(), before->key());

    // The same stored values read again draw the same, so the thumbnail is reused.
    source.clear();
    EXPECT_EQ(source.editsFor(entry(8, file))->key(), after->key());

    // A note's text and a measurement's value are part of the key.
    ProcessingRecord measured;
    measured.MeasureFlag = 1;
    MeasurementRecord note = measureRow(3, {5, 5}, {0, 0}, 9999);
    note.Memo = "it's";
    store(8, measured, {}, {note});
    source.clear();
    const std::string noted = source.editsFor(entry(8, file))->key();
    note.Memo = "its'";
    store(8, measured, {}, {note});
    source.clear();
    EXPECT_NE(source.editsFor(entry(8, file))->key(), noted);
}

TEST_F(StoredEditThumbnailTest, EntriesThatDrawNothing) {
    const std::string jpeg = picture("plain.JPG");
    const std::string png = picture("other.png");
    ProcessingRecord record;
    record.LineFlag = 1;
    store(9, record, {{10, 10, 60, 10, 3, 0xFF}});
    store(10, record, {{10, 10, 60, 10, 3, 0xFF}});
    const struct {
        const char* what;
        TImageItemInfo entry;
    } cases[] = {
        {"id 0", entry(0, jpeg)},
        {"failed store", entry(-1, jpeg)},
        {"no record", entry(11, jpeg)},
        {"not a JPEG or bitmap", entry(10, png)},
    };
    for (const auto& c : cases) EXPECT_EQ(source.editsFor(c.entry), nullptr) << c.what;
    // The extension is found whatever its case.
    EXPECT_NE(source.editsFor(entry(9, jpeg)), nullptr);

    // No database service, or one that fails: the cell is drawn without edits.
    StoredEditSource none([] { return static_cast<const DataService*>(nullptr); });
    EXPECT_EQ(none.editsFor(entry(9, jpeg)), nullptr);
    StoredEditSource failing(
        []() -> const DataService* { throw std::runtime_error("the connection was lost"); });
    EXPECT_EQ(failing.editsFor(entry(9, jpeg)), nullptr);
}

TEST_F(StoredEditThumbnailTest, ADamagedRecordNeverStopsTheThumbnail) {
    const std::string file = picture("damaged.bmp", {64, 48});
    ProcessingRecord record;
    record.ClipFlag = 1;
    record.ClipLeft = INT_MIN, record.ClipTop = -5, record.ClipWidth = INT_MAX,
    record.ClipHeight = -70;
    record.QualityFlag = 1;
    record.Brightness = INT_MAX, record.Contrast = INT_MIN, record.Hue = 5000;
    record.LineFlag = 1;
    record.MeasureFlag = 1;
    const ArrowRecord arrow{5, 5, 40, 30, 2, 0};
    const MeasurementRecord standard = measureRow(1, {3, 3}, {3, 3}, 1e308);
    store(12, record,
          {{INT_MIN, INT_MIN, INT_MAX, INT_MAX, INT_MAX, -1}, arrow, {5, 5, 9, 9, -3, 0}},
          {measureRow(2, {0, 0}, {INT_MAX, 0}, -1), standard,
           measureRow(3, {INT_MAX, INT_MIN}, {0, 0}, 0)});
    const auto edits = source.editsFor(entry(12, file));
    ASSERT_NE(edits, nullptr);
    const Thumbnail made = thumbnailOf(file, edits);
    EXPECT_FALSE(made.picture.isNull());
    EXPECT_EQ(made.original, QSize(64, 48));
    // The rows that can be drawn are; the others are left out.
    store(13, record, {arrow}, {standard});
    EXPECT_EQ(source.editsFor(entry(13, file))->key(), edits->key());
}

}  // namespace
}  // namespace kadrix::clinical::thumbnails
