// "DiscBurn.DLL" as the module meets it: loaded by name, its records filled byte for byte,
// burning to the image drive with the real xorriso and with fakes that fail.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <regex>

#include "burn_test_support.h"
#include "discburn/disc_burn_api.h"
#include "kadrix/platform/library.h"

namespace kadrix::discburn {
namespace {
namespace fs = std::filesystem;
using testing::EnvironmentOverride;
using testing::ScratchFolder;

// The entry points of the loaded library; each stays null when the library or that name is
// missing, which SetUp asserts against.
struct Entries {
    platform::SharedLibrary library;
    KxGetBusDeviceInfoFunction getBusDeviceInfo = nullptr;
    KxGetDiscInfoFunction getDiscInfo = nullptr;
    KxPrepareFunction prepare = nullptr;
    KxBurnFunction burn = nullptr;
    KxSetBurnProgressCallbackFunction setProgress = nullptr;
};

const Entries& entries() {
    // Loaded once per test program and kept for its whole run, so every test calls into the same
    // loaded library.
    static Entries e = [] {
        Entries e;
        auto loaded = platform::SharedLibrary::load("DiscBurn.DLL");
        if (!loaded)
            return e;
        e.library = std::move(loaded).value();
        e.getBusDeviceInfo =
            reinterpret_cast<KxGetBusDeviceInfoFunction>(e.library.entry("GetBusDeviceInfo"));
        e.getDiscInfo = reinterpret_cast<KxGetDiscInfoFunction>(e.library.entry("GetDiscInfo"));
        e.prepare = reinterpret_cast<KxPrepareFunction>(e.library.entry("Prepare"));
        e.burn = reinterpret_cast<KxBurnFunction>(e.library.entry("Burn"));
        e.setProgress = reinterpret_cast<KxSetBurnProgressCallbackFunction>(
            e.library.entry("SetBurnProgressCallback"));
        return e;
    }();
    return e;
}

struct ProgressLog {
    std::vector<std::pair<int, std::string>> steps;
    // Matches the callback signature; the context is the ProgressLog registered in SetUp, and each
    // call appends one (percent, phase) pair.
    static void record(int32_t percent, const char* phase, void* context) {
        static_cast<ProgressLog*>(context)->steps.emplace_back(percent, phase);
    }
};

class DiscBurnTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const Entries& e = entries();
        ASSERT_TRUE(e.library.loaded());
        ASSERT_TRUE(e.getBusDeviceInfo && e.getDiscInfo && e.prepare && e.burn && e.setProgress);
        for (const char* name :
             {"InitDiscBurn", "UninitDiscBurn", "GetAPIVersion", "SetBurnProgressCallback"})
            ASSERT_TRUE(e.library.entry(name)) << name;
        // The loading checks run before this skip, so a missing library is still an error where
        // xorriso is absent.
        if (testing::realXorriso().empty())
            GTEST_SKIP() << "xorriso is not installed";
        fs::create_directories(fakes_);
        // The callback points at this fixture's log, so TearDown must clear it before progress_ is
        // destroyed.
        e.setProgress(&ProgressLog::record, &progress_);
    }
    void TearDown() override { entries().setProgress(nullptr, nullptr); }

    // The drives as the module reads them; the image drive is the last.
    KxBurnDeviceList& listDrives() {
        // Filling the list with 0xCC first lets a test see which bytes the library left untouched.
        std::memset(list_.get(), 0xCC, sizeof *list_);
        entries().getBusDeviceInfo(0, list_.get());
        return *list_;
    }
    // count - 1 is the image drive because the library lists it after every optical drive.
    int32_t imageDrive() { return listDrives().count - 1; }

    KxBurnParameters parameters(const std::string& folder, int32_t drive) {
        KxBurnParameters p{};
        p.size = sizeof p;
        std::strncpy(p.sourceFolder, folder.c_str(), sizeof p.sourceFolder);
        // Reads list_, so listDrives (for instance through imageDrive) must run first; the drive's
        // last listed value is taken.
        p.value = list_->devices[drive].values[list_->devices[drive].valueCount - 1];
        p.deviceIndex = drive;
        return p;
    }

    // Prepare and burn `source` to the image drive; the burn's result, or 100 + Prepare's.
    int burnTo(const fs::path& source) {
        const int32_t drive = imageDrive();
        const int32_t prepared = entries().prepare(parameters(source.string() + "/", drive));
        // A refused Prepare shows up in a failed assertion as 100 plus the Prepare code, not as a
        // Burn result.
        return prepared != KX_PREPARE_OK ? 100 + prepared : entries().burn();
    }

    // Declaration order matters: the paths below are built from scratch_, and folder_ sets
    // KADRIX_DISC_FOLDER to discs_ before each test body. Destruction runs backwards, so the
    // variable is restored before the scratch tree is removed.
    ScratchFolder scratch_;
    fs::path source_ = scratch_.path() / "Backup";
    fs::path discs_ = scratch_.path() / "discs";
    fs::path fakes_ = scratch_.path() / "fakes";
    EnvironmentOverride folder_{"KADRIX_DISC_FOLDER", discs_.string()};
    std::unique_ptr<KxBurnDeviceList> list_ = std::make_unique<KxBurnDeviceList>();
    ProgressLog progress_;
};

TEST_F(DiscBurnTest, ListsTheDrivesXorrisoFindsThenTheImageDrive) {
    const std::string real = testing::realXorriso();
    // The fake answers only -devices, with two drives whose listing order differs from their
    // device names, and hands every other call to the real xorriso.
    testing::writeFakeXorriso(fakes_, R"(
case "$*" in
  *-devices*) printf "%s\n" "0  -dev '/dev/sr1' rwrw-- :  'HL-DT-ST' 'DVDRAM GH24NSD1'" \
                 "1  -dev '/dev/sr0' rwrw-- :  'TSSTcorp' 'CDDVDW SH-S203B'"; exit 0 ;;
esac
exec )" + real + R"( "$@"
)");
    // Putting fakes_ first on PATH makes the module run the fake for the rest of this test.
    EnvironmentOverride path("PATH", fakes_.string() + ":" + std::getenv("PATH"));
    const KxBurnDeviceList& list = listDrives();
    ASSERT_EQ(list.count, 3);
    const char* names[] = {"HL-DT-ST DVDRAM GH24NSD1", "TSSTcorp CDDVDW SH-S203B", "ISO image"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(list.devices[i].name, names[i]);
        // Drive letters run from 'E' in listing order, the image drive included.
        EXPECT_EQ(list.devices[i].driveLetter, 'E' + i);
        EXPECT_EQ(list.devices[i].valueCount, 1u);
        EXPECT_EQ(list.devices[i].values[0], 0u);
    }
    EXPECT_STREQ(list.devices[0].address, "/dev/sr1");
    EXPECT_EQ(fs::path(list.devices[2].address), discs_);
    // Room the library did not fill is cleared, not left as it was.
    EXPECT_EQ(list.devices[3].name[0], 0);
    EXPECT_EQ(list.devices[3].valueCount, 0u);

    KxDiscInfo info;
    // A non-zero return means the image drive reported a medium; it is blank because discs_ holds
    // no image yet, and the folder exists afterwards.
    ASSERT_NE(entries().getDiscInfo(2, 0, &info), 0);
    EXPECT_EQ(info.size, 100u);
    EXPECT_EQ(info.discType, static_cast<uint32_t>(KX_DISC_WRITABLE));
    EXPECT_EQ(info.blank, 1u);
    EXPECT_NE(info.usable, 0u);
    EXPECT_TRUE(fs::is_directory(discs_));
}

TEST_F(DiscBurnTest, BurnsPicturesWithChineseNamesIntoAComparedImage) {
    // The sources mix a 3 MB file, a long name in a subfolder, a one-byte file with an upper-case
    // extension and an empty file.
    testing::writeFile(source_ / "图像一.jpg", testing::noise(3'000'000, 1));
    testing::writeFile(
        source_ / "张三_20261212" / "病人报告图像_很长的中文文件名称用来检查名字.bmp",
        testing::noise(70'000, 2));
    testing::writeFile(source_ / "sketch.BMP", testing::noise(1, 3));
    testing::writeFile(source_ / "空文件.jpg", "");
    // The snapshot is taken before the burn, to compare with both the extracted image and the
    // untouched source afterwards.
    const auto before = testing::folderContents(source_);

    ASSERT_EQ(burnTo(source_), KX_BURN_OK);

    const auto discs = testing::fileNames(discs_);
    ASSERT_EQ(discs.size(), 1u) << "no temporary file may stay behind";
    // The name is eight digits, a dash and six digits, the same form imageFileStem produces.
    EXPECT_TRUE(std::regex_match(discs[0], std::regex(R"([0-9]{8}-[0-9]{6}\.iso)"))) << discs[0];
    const fs::path extracted = scratch_.path() / "extracted";
    ASSERT_TRUE(testing::extractImage(discs_ / discs[0], extracted));
    // Map equality covers names, folder entries and every byte of content.
    EXPECT_EQ(testing::folderContents(extracted), before);
    EXPECT_EQ(testing::folderContents(source_), before) << "the source is only read";

    ASSERT_FALSE(progress_.steps.empty());
    // Progress must open with 0 and the first phase name, end at 100 and never fall, and it must
    // include both phase names checked below.
    EXPECT_EQ(progress_.steps.front(), std::make_pair(0, std::string("正在准备")));
    EXPECT_EQ(progress_.steps.back().first, 100);
    bool wrote = false, verified = false;
    int last = 0;
    for (const auto& [percent, phase] : progress_.steps) {
        EXPECT_GE(percent, last) << phase;
        last = percent;
        wrote |= phase == "正在刻录";
        verified |= phase == "正在校验";
    }
    EXPECT_TRUE(wrote && verified);

    // A second burn in the same second gets a name of its own.
    ASSERT_EQ(burnTo(source_), KX_BURN_OK);
    // Two files means the first image was not replaced.
    EXPECT_EQ(testing::fileNames(discs_).size(), 2u);
}

TEST_F(DiscBurnTest, PrepareRefusesBadBlocksAndSources) {
    testing::writeFile(source_ / "a.jpg", "x");
    const int32_t drive = imageDrive();
    KxBurnParameters good = parameters(source_.string() + "/", drive);
    struct Case {
        const char* what;
        std::function<void(KxBurnParameters&)> change;
        int32_t expected;
    };
    // This path is 602 characters, longer than the 512 bytes copied below, so the copied field
    // holds no terminating zero.
    const std::string tooLong = "/" + std::string(600, 'a') + "/";
    // Each case changes one field of an otherwise accepted block.
    const Case cases[] = {
        {"wrong size", [](KxBurnParameters& p) { p.size = 528; }, KX_PREPARE_BAD_BLOCK},
        {"folder filling the field",
         [&](KxBurnParameters& p) { std::memcpy(p.sourceFolder, tooLong.data(), 512); },
         KX_PREPARE_BAD_BLOCK},
        {"no folder", [](KxBurnParameters& p) { p.sourceFolder[0] = 0; }, KX_PREPARE_NO_SOURCE},
        {"missing folder",
         [&](KxBurnParameters& p) {
             // The path ends in a slash like the accepted source, so only the folder's absence
             // makes it fail.
             std::strcpy(p.sourceFolder, (scratch_.path() / "nothing/").c_str());
         },
         KX_PREPARE_NO_SOURCE},
        {"a file",
         [&](KxBurnParameters& p) { std::strcpy(p.sourceFolder, (source_ / "a.jpg").c_str()); },
         KX_PREPARE_NO_SOURCE},
        {"no such drive", [&](KxBurnParameters& p) { p.deviceIndex = drive + 1; },
         KX_PREPARE_NO_DEVICE},
        {"negative drive", [](KxBurnParameters& p) { p.deviceIndex = -1; }, KX_PREPARE_NO_DEVICE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KxBurnParameters p = good;
        c.change(p);
        EXPECT_EQ(entries().prepare(p), c.expected);
        // After every refusal, Burn must find no job, not even an earlier one.
        EXPECT_EQ(entries().burn(), KX_BURN_NOT_PREPARED) << "a refused job is not kept";
    }
    EXPECT_EQ(entries().prepare(good), KX_PREPARE_OK);
    EXPECT_EQ(entries().burn(), KX_BURN_OK);
    // A job is used up by its Burn.
    EXPECT_EQ(entries().burn(), KX_BURN_NOT_PREPARED) << "one Prepare, one Burn";
}

TEST_F(DiscBurnTest, BurnGoesToThePreparedDriveWhenTheDrivesWereListedAnewInBetween) {
    testing::writeFile(source_ / "a.jpg", "x");
    const fs::path plugged = scratch_.path() / "plugged";
    // The fake lists /dev/sr1 only once the plugged file exists, and any call on /dev/sr1 reports
    // no medium and exits 1, so a burn sent there would fail.
    testing::writeFakeXorriso(fakes_, R"(
case "$*" in
  *-devices*) [ -f ')" + plugged.string() +
                                          R"(' ] && \
                echo "0  -dev '/dev/sr1' rwrw-- :  'HL-DT-ST' 'DVDRAM GH24NSD1'"; exit 0 ;;
  */dev/sr1*) echo "Media current: is not present"; exit 1 ;;
esac
exec )" + testing::realXorriso() +
                                          R"( "$@"
)");
    EnvironmentOverride path("PATH", fakes_.string() + ":" + std::getenv("PATH"));
    // With nothing plugged in, the image drive is alone at index 0; this Prepare uses a source
    // without a trailing slash.
    ASSERT_EQ(imageDrive(), 0);
    ASSERT_EQ(entries().prepare(parameters(source_.string(), 0)), KX_PREPARE_OK);
    // A drive plugged in and listed: index 0 is now the optical drive.
    testing::writeFile(plugged, "");
    ASSERT_EQ(listDrives().count, 2);
    // Success with one image shows that Burn uses the drive chosen at Prepare time, not whatever
    // index 0 names now.
    EXPECT_EQ(entries().burn(), KX_BURN_OK);
    EXPECT_EQ(testing::fileNames(discs_).size(), 1u);
}

TEST_F(DiscBurnTest, AFolderWithoutFilesBurnsNothing) {
    fs::create_directories(source_ / "empty subfolder");
    // burnTo returns a Burn code here, so Prepare accepted the folder and Burn then found no file
    // to write.
    EXPECT_EQ(burnTo(source_), KX_BURN_NOTHING_TO_BURN);
    EXPECT_TRUE(testing::fileNames(discs_).empty());
}

TEST_F(DiscBurnTest, WithoutXorrisoTheImageDriveIsFaultyAndNothingCrashes) {
    testing::writeFile(source_ / "a.jpg", "x");
    const int32_t drive = imageDrive();
    const KxBurnParameters p = parameters(source_.string() + "/", drive);
    ASSERT_EQ(entries().prepare(p), KX_PREPARE_OK);
    {
        // PATH holds only fakes_, which has no script in this test, so no xorriso can be found.
        EnvironmentOverride path("PATH", fakes_.string());
        // Gone between Prepare and Burn.
        EXPECT_EQ(entries().burn(), KX_BURN_NO_PROGRAM);
        KxDiscInfo info;
        // 0 means the image drive gave no information.
        EXPECT_EQ(entries().getDiscInfo(drive, 0, &info), 0);
        EXPECT_EQ(entries().prepare(p), KX_PREPARE_NO_PROGRAM);
        const KxBurnDeviceList& list = listDrives();
        // The image drive is still listed, as the only drive.
        ASSERT_EQ(list.count, 1);
        EXPECT_STREQ(list.devices[0].name, "ISO image");
    }
    EXPECT_TRUE(testing::fileNames(discs_).empty());
}

TEST_F(DiscBurnTest, AFailedWriteOrACorruptImageIsAFailedBurnThatLeavesNoDisc) {
    testing::writeFile(source_ / "图像.jpg", testing::noise(1'000'000, 4));
    const std::string real = testing::realXorriso();
    struct Case {
        const char* what;
        std::string script;
        int expected;
    };
    // The fakes find the image file after "-outdev stdio:".
    const std::string findImage = R"(
image=""; previous=""
for a in "$@"; do
  [ "$previous" = "-outdev" ] && image="${a#stdio:}"
  previous="$a"
done
)";
    // In order: a fake that reports 48.8%, writes 100000 zero bytes and exits 5; one that runs the
    // real xorriso and then overwrites 8 bytes at offset 600000 of the image, which only the
    // comparison can notice; one whose ulimit -f caps the size of files it writes; and one that
    // prints a success line without writing anything, which must still fail at verification.
    const Case cases[] = {
        {"dies half-way through writing", findImage + R"(if [ -n "$image" ]; then
  echo "xorriso : UPDATE : Writing:   100s   48.8%   fifo 100%  buf  50%"
  head -c 100000 /dev/zero > "$image"
  echo "libburn : FAILURE : Write error" >&2
  exit 5
fi
exec )" + real + R"( "$@"
)",
         KX_BURN_WRITE_FAILED},
        {"writes an image that differs from the source", findImage + real + R"( "$@"; rc=$?
if [ -n "$image" ] && [ $rc = 0 ]; then
  printf 'XXXXXXXX' | dd of="$image" bs=1 seek=600000 conv=notrunc 2>/dev/null
fi
exit $rc
)",
         KX_BURN_VERIFY_FAILED},
        {"finds the image folder full", "ulimit -f 200\nexec " + real + " \"$@\"\n",
         KX_BURN_WRITE_FAILED},
        {"claims success without writing", "echo 'Writing to x completed successfully.'\n",
         KX_BURN_VERIFY_FAILED},
    };
    EnvironmentOverride path("PATH", fakes_.string() + ":" + std::getenv("PATH"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // writeFakeXorriso truncates, so each case replaces the previous script.
        testing::writeFakeXorriso(fakes_, c.script);
        EXPECT_EQ(burnTo(source_), c.expected);
        // Every failure must leave discs_ empty, so no partial or corrupt image stays behind.
        EXPECT_TRUE(testing::fileNames(discs_).empty());
    }
}

}  // namespace
}  // namespace kadrix::discburn
