/*
 * Exercises making thumbnails from picture files and the cache that makes them on worker threads.
 * The helpers write real JPEG or text files into a temporary directory and build requests from
 * them. The tests cover the reduced size, and files that give no picture, including a BMP header
 * announcing a huge image. They also cover stored edits drawn before reducing and changing the
 * request key, and the cache handing results to its own thread with byte accounting and retention.
 * Finally, StripPictures syncs with a strip so that unchanged entries are not decoded again.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>

#include <filesystem>
#include <fstream>

#include "event_loop.h"
#include "thumbnails/StripPictures.h"

namespace kadrix::clinical::thumbnails {
namespace {

class ThumbnailMakerTest : public ::testing::Test {
  protected:
    std::string picture(const std::string& name, QSize size, QColor colour = Qt::darkCyan) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = dir.filePath(QString::fromStdString(name));
        // A null format lets QImage choose the format from the file's suffix, so the ".jpg" names
        // give JPEG files at quality 90.
        EXPECT_TRUE(image.save(path, nullptr, 90));
        return path.toStdString();
    }
    std::string textFile(const std::string& name, const std::string& content) {
        const std::string path = dir.filePath(QString::fromStdString(name)).toStdString();
        std::ofstream(path) << content;
        return path;
    }
    static ThumbnailRequest requestOf(const std::string& file, QSize box) {
        ThumbnailRequest r;
        r.file = file;
        r.box = box;
        std::error_code ec;
        const auto size = std::filesystem::file_size(file, ec);
        // Both fields become -1 when the size cannot be read, as for a missing file.
        r.modified = ec ? -1 : 1;
        r.bytes = ec ? -1 : static_cast<int64_t>(size);
        return r;
    }
    QTemporaryDir dir;
};

// The height is the box height and the width keeps the proportion: 400 x 300 gives 108 x 4 / 3 =
// 144. A panorama would be 1080 wide at that height, so it is held to 146 and its height becomes
// 146 / 10 = 14.6, which rounds to 15.
TEST_F(ThumbnailMakerTest, ReducedCopyOfTheGivenHeightAndProportionalWidth) {
    struct Case {
        const char* name;
        QSize original, box, expected;
    } cases[] = {
        {"4:3 photo", {400, 300}, {146, 108}, {144, 108}},
        {"portrait", {300, 400}, {146, 108}, {81, 108}},
        {"small picture enlarged", {10, 10}, {146, 108}, {108, 108}},
        // Wider than the cell: the size the cell shows it at.
        {"panorama", {1000, 100}, {146, 108}, {146, 15}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(thumbnailSize(c.original, c.box), c.expected) << c.name;
        const Thumbnail made = makeThumbnail(requestOf(picture("p.jpg", c.original), c.box));
        EXPECT_EQ(made.picture.size(), c.expected) << c.name;
        EXPECT_EQ(made.original, c.original) << c.name;
    }
}

TEST_F(ThumbnailMakerTest, FilesWithoutAPictureGiveNone) {
    const std::string jpeg = picture("whole.jpg", {64, 48});
    QFile whole(QString::fromStdString(jpeg));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray header = whole.read(20);
    // Only the first 20 bytes of a valid JPEG are written, giving a file that starts right but
    // holds no image.
    std::ofstream(dir.filePath("cut.jpg").toStdString(), std::ios::binary)
        .write(header.constData(), header.size());
    const std::string cases[] = {
        dir.filePath("missing.jpg").toStdString(),
        textFile("notes.jpg", "not a picture at all"),
        textFile("empty.bmp", ""),
        dir.filePath("cut.jpg").toStdString(),
        dir.path().toStdString(),  // a folder
    };
    for (const std::string& file : cases) {
        ThumbnailRequest r = requestOf(file, {146, 108});
        // Setting modified to 1 overrides the -1 that requestOf gives the missing file.
        r.modified = 1;
        EXPECT_TRUE(makeThumbnail(r).picture.isNull()) << file;
    }
    // No room in the cell: nothing is decoded.
    EXPECT_TRUE(makeThumbnail(requestOf(jpeg, {146, 0})).picture.isNull());
}

TEST_F(ThumbnailMakerTest, AHugeHeaderIsRefusedBeforeDecoding) {
    // A BMP header announcing 60000 x 60000 pixels with no pixels behind it.
    QByteArray bmp(54, '\0');
    // put32 writes v little-endian, low byte first, into the four bytes starting at offset at.
    auto put32 = [&](int at, uint32_t v) {
        for (int i = 0; i < 4; ++i) bmp[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(2, 54);
    put32(10, 54);
    put32(14, 40);
    put32(18, 60000);
    put32(22, 60000);
    bmp[26] = 1;
    bmp[28] = 24;
    const std::string path = dir.filePath("bomb.bmp").toStdString();
    std::ofstream(path, std::ios::binary).write(bmp.constData(), bmp.size());
    // The file is 54 bytes, yet its header announces 60000 x 60000 pixels at 24 bits;
    // makeThumbnail must return a null picture.
    EXPECT_TRUE(makeThumbnail(requestOf(path, {146, 108})).picture.isNull());
}

class RedFrame : public ThumbnailEdits {
  public:
    std::string key() const override { return "red frame"; }
    void apply(QImage& picture) const override {
        QPainter painter(&picture);
        painter.fillRect(picture.rect(), Qt::red);
    }
};

TEST_F(ThumbnailMakerTest, StoredEditsAreDrawnBeforeReducing) {
    ThumbnailRequest r = requestOf(picture("edited.jpg", {400, 300}), {146, 108});
    const std::string plainKey = r.key();
    r.edits = std::make_shared<RedFrame>();
    // The edits take part in the request key, so an edited and a plain request of the same file
    // are kept apart.
    EXPECT_NE(r.key(), plainKey);
    const Thumbnail made = makeThumbnail(r);
    ASSERT_EQ(made.picture.size(), QSize(144, 108));
    // The dark cyan source has no red, so a red centre pixel in the 144 x 108 result can only come
    // from the edit.
    const QColor centre = made.picture.pixelColor(72, 54);
    EXPECT_GT(centre.red(), 200);
    EXPECT_LT(centre.green(), 60);
}

TEST_F(ThumbnailMakerTest, CacheMakesOnWorkersAndHandsResultsToItsOwnThread) {
    ThumbnailCache cache(2);
    std::vector<std::string> ready;
    bool onOwnerThread = true;
    // Records each key and whether every call ran on the application's main thread.
    cache.setOnReady([&](const std::string& key) {
        ready.push_back(key);
        onOwnerThread = onOwnerThread && QThread::currentThread() == qApp->thread();
    });
    std::vector<std::string> keys;
    for (int i = 0; i < 6; ++i) {
        const std::string file = picture("c" + std::to_string(i) + ".jpg", {400, 300});
        keys.push_back(cache.request(requestOf(file, {146, 108})));
    }
    // Right after the requests nothing can be found, since results arrive only through the event
    // loop.
    EXPECT_EQ(cache.find(keys[0]), nullptr);
    ASSERT_TRUE(kadrix::testing::processEventsUntil([&] { return ready.size() == 6; }));
    EXPECT_TRUE(onOwnerThread);
    EXPECT_EQ(cache.pending(), 0);
    // Each kept picture costs width x height x 4 bytes: here, six of 144 x 108.
    EXPECT_EQ(cache.pictureBytes(), 6u * 144 * 108 * 4);

    // Asked again, kept: nothing is made.
    cache.request(requestOf(dir.filePath("c0.jpg").toStdString(), {146, 108}));
    EXPECT_EQ(cache.pending(), 0);

    // Keeps the listed key and releases every other picture along with its bytes.
    cache.retainOnly({keys[1]});
    EXPECT_EQ(cache.kept(), 1);
    EXPECT_EQ(cache.pictureBytes(), 144u * 108 * 4);
    ASSERT_NE(cache.find(keys[1]), nullptr);
}

TEST_F(ThumbnailMakerTest, WorkForgottenMeanwhileIsDropped) {
    ThumbnailCache cache(1);
    const std::string key = cache.request(requestOf(picture("late.jpg", {400, 300}), {146, 108}));
    // Forgetting the key right after the request means its result, whenever it arrives, must not
    // be kept.
    cache.retainOnly({});
    cache.waitUntilIdle();
    EXPECT_EQ(cache.find(key), nullptr);
    EXPECT_EQ(cache.pictureBytes(), 0u);
}

TEST_F(ThumbnailMakerTest, RelayoutOfUnchangedEntriesDecodesNothing) {
    ThumbnailStrip strip;
    strip.SetRowMode(false);
    strip.SetUseFixWidth(true);
    strip.setStripExtent({480, 600, 460, false});
    // Fixed width 150 in column mode gives a 146 x 108 picture area, so the 400 x 300 files reduce
    // to 144 x 108.
    strip.SetThumbWidth(150);
    for (int i = 0; i < 4; ++i) {
        TImageItemInfo e;
        e.FileName = e.ShowFile = picture("s" + std::to_string(i) + ".jpg", {400, 300});
        strip.AddEntry(e);
    }
    TImageItemInfo missing;
    missing.FileName = missing.ShowFile = dir.filePath("gone.jpg").toStdString();
    strip.AddEntry(missing);

    StripPictures pictures(2);
    pictures.sync(strip);
    EXPECT_EQ(pictures.cache().pending(), 4);  // the missing file asks for nothing
    pictures.cache().waitUntilIdle();
    ASSERT_NE(pictures.thumbnail(strip, 0), nullptr);
    EXPECT_EQ(pictures.thumbnail(strip, 0)->picture.size(), QSize(144, 108));
    EXPECT_EQ(pictures.thumbnail(strip, 4), nullptr);

    // A relayout keeps the entries' keys, so the sync finds all four pictures kept and queues
    // nothing.
    strip.Relayout();
    pictures.sync(strip);
    EXPECT_EQ(pictures.cache().pending(), 0);
    EXPECT_EQ(pictures.cache().kept(), 4);

    // A file written anew is made again; a removed entry's picture is released.
    const std::string changed = strip.entry(1).FileName;
    picture("s1.jpg", {300, 300});
    // Moving the write time 5 seconds ahead makes sure the key of the rewritten file differs from
    // before.
    std::filesystem::last_write_time(
        changed, std::filesystem::last_write_time(changed) + std::chrono::seconds(5));
    // After the removal the rewritten s1 is entry 0. Its new 300 x 300 picture comes out 108 x
    // 108, while the pictures of s0 and the old s1 are released, leaving three.
    strip.RemoveEntry(0, true);
    pictures.sync(strip);
    EXPECT_EQ(pictures.cache().pending(), 1);
    pictures.cache().waitUntilIdle();
    EXPECT_EQ(pictures.cache().kept(), 3);
    EXPECT_EQ(pictures.thumbnail(strip, 0)->picture.size(), QSize(108, 108));
}

}  // namespace
}  // namespace kadrix::clinical::thumbnails
