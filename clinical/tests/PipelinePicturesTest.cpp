// The pictures the pipeline makes: a video's thumbnail from its fourth frame, and the JPEG of a
// TIF capture.
#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "kadrix/platform/picture.h"
#include "pipeline/PipelinePictures.h"
#include "video_fixtures.h"

using namespace kadrix;
namespace fs = std::filesystem;

namespace {

// Each test gets a fresh temporary folder, which plays the program folder and holds a film picture
// 8 by 6 in size.
class PipelinePictures : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/kadrix-pipeline-pictures-XXXXXX";
        root = ::mkdtemp(pattern);
        // The program folder is passed with a trailing slash, so file names are appended to it
        // directly.
        exe = root.string() + "/";
        // The film picture the window writes; a video without a frame must leave it whole.
        film = *platform::Bitmap::create(8, 6);
        ASSERT_TRUE(film.saveBmp(root / "move.bmp").ok());
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    // Checks only that move.bmp still loads at the size of the film picture.
    bool filmUntouched() {
        const auto now = platform::Bitmap::load(root / "move.bmp");
        return now.ok() && now->width() == film.width() && now->height() == film.height();
    }

    fs::path root;
    std::string exe;
    platform::Bitmap film;
};

TEST_F(PipelinePictures, VideoThumbnailIsTheFourthFrameAtTheStreamsSize) {
    const auto& encoding = media_test::encodings().front();
    // The name has a space, a CJK character and quotes, to test how the path is handled.
    const fs::path video = root / ("clip 图 'a'" + encoding.extension);
    ASSERT_TRUE(media_test::encodePatternVideo(video, encoding, 10));

    // The thumbnail goes in the TempPictrue folder under the video's full file name with ".jpg"
    // appended.
    const std::string thumbnail = clinical::makeVideoThumbnail(exe, video.string());
    EXPECT_EQ(thumbnail, (root / "TempPictrue" / (video.filename().string() + ".jpg")).string());
    const auto frame = platform::Bitmap::load(root / "move.bmp");
    ASSERT_TRUE(frame.ok());
    // The frame written to move.bmp carries pattern number 3, the fourth frame counted from zero.
    EXPECT_EQ(media_test::patternNumber(*frame), 3);
    const QImage jpeg(QString::fromStdString(thumbnail), "JPEG");
    EXPECT_EQ(jpeg.size(), QSize(media_test::FrameWidth, media_test::FrameHeight));

    // Made again over the pictures of the first time, nothing but the two pictures is left.
    std::ofstream(thumbnail, std::ios::trunc) << "an older thumbnail";
    EXPECT_EQ(clinical::makeVideoThumbnail(exe, video.string()), thumbnail);
    EXPECT_FALSE(QImage(QString::fromStdString(thumbnail), "JPEG").isNull());
    std::set<std::string> left;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        left.insert(fs::relative(entry.path(), root).string());
    // Exactly these four entries remain, so the run leaves no temporary files behind.
    EXPECT_EQ(left,
              (std::set<std::string>{"move.bmp", "TempPictrue", video.filename().string(),
                                     "TempPictrue/" + thumbnail.substr(thumbnail.rfind('/') + 1)}));
}

TEST_F(PipelinePictures, VideosWithoutAFourthFrameGiveNoThumbnail) {
    const fs::path audio = root / "audio.avi";
    ASSERT_TRUE(media_test::encodeAudioOnly(audio));
    const fs::path shortVideo = root / "short.avi";
    ASSERT_TRUE(media_test::encodePatternVideo(shortVideo, media_test::encodings().front(), 3));
    const fs::path empty = root / "empty.avi";
    std::ofstream(empty).flush();
    const fs::path cut = root / "cut.avi";
    {
        const fs::path whole = root / "whole.avi";
        ASSERT_TRUE(media_test::encodePatternVideo(whole, media_test::encodings().front(), 10));
        auto bytes = media_test::readBytes(whole);
        // Keeps the first third of a complete video's bytes, giving a file cut short before its
        // fourth frame.
        bytes.resize(bytes.size() / 3);
        media_test::writeBytes(cut, bytes);
    }
    // Audio only, three frames, an empty file, a cut file and a missing path each give an empty
    // result, and move.bmp is left as it was.
    for (const fs::path& video : {audio, shortVideo, empty, cut, root / "missing.avi"}) {
        EXPECT_EQ(clinical::makeVideoThumbnail(exe, video.string()), "") << video;
        EXPECT_TRUE(filmUntouched()) << video;
    }
}

TEST_F(PipelinePictures, TifBecomesAJpegBesideItAndABadTifStays) {
    QImage picture(40, 30, QImage::Format_RGB888);
    picture.fill(Qt::darkCyan);
    const fs::path tif = root / "shot.tif";
    ASSERT_TRUE(picture.save(QString::fromStdString(tif.string()), "TIFF"));
    // The JPEG is written beside the TIF under the same stem, and the TIF is then removed.
    EXPECT_EQ(clinical::convertTifToJpg(tif.string()), (root / "shot.jpg").string());
    EXPECT_FALSE(fs::exists(tif));
    EXPECT_EQ(QImage(QString::fromStdString((root / "shot.jpg").string())).size(), QSize(40, 30));

    const fs::path bad = root / "bad.tif";
    std::ofstream(bad) << "II*\0 not really";
    // An unreadable TIF throws and leaves the TIF in place, with no JPEG written.
    EXPECT_THROW(clinical::convertTifToJpg(bad.string()), std::runtime_error);
    EXPECT_TRUE(fs::exists(bad));
    EXPECT_FALSE(fs::exists(root / "bad.jpg"));
}

// Captures are numbered per extension, so a second TIF capture takes the name of the first one,
// whose JPEG is still waiting: the new picture gets a JPEG of its own, and neither is lost.
TEST_F(PipelinePictures, ATifWhoseJpegNameIsTakenGetsTheNextFreeName) {
    QImage first(40, 30, QImage::Format_RGB888), second(20, 10, QImage::Format_RGB888);
    first.fill(Qt::darkCyan);
    second.fill(Qt::darkRed);
    const fs::path tif = root / "1.tif";
    ASSERT_TRUE(first.save(QString::fromStdString(tif.string()), "TIFF"));
    EXPECT_EQ(clinical::convertTifToJpg(tif.string()), (root / "1.jpg").string());
    ASSERT_TRUE(second.save(QString::fromStdString(tif.string()), "TIFF"));
    const std::string jpeg = clinical::convertTifToJpg(tif.string());
    // The second conversion must not take over 1.jpg, which still holds the first picture; it
    // writes its JPEG under another name in the same folder.
    EXPECT_NE(jpeg, (root / "1.jpg").string());
    EXPECT_EQ(fs::path(jpeg).parent_path(), root);
    EXPECT_EQ(QImage(QString::fromStdString(jpeg)).size(), QSize(20, 10));
    EXPECT_EQ(QImage(QString::fromStdString((root / "1.jpg").string())).size(), QSize(40, 30));
    EXPECT_FALSE(fs::exists(tif));
}

}  // namespace
