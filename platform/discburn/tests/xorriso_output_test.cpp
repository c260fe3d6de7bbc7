/*
 * Feeds captured xorriso output to the text parsers and checks the image folder helpers. Each
 * parser test pairs output samples with the fields expected from them. The image folder tests use
 * a scratch folder and environment overrides, so their settings are undone afterwards.
 */
#include "xorriso_output.h"

#include <gtest/gtest.h>

#include "burn_test_support.h"
#include "image_folder.h"
#include "kadrix/platform/registry_store.h"

namespace kadrix::discburn {
namespace {

using testing::EnvironmentOverride;
using testing::ScratchFolder;

TEST(XorrisoOutput, DeviceListingKeepsOrderAndNames) {
    const char* output =
        "xorriso 1.5.4 : RockRidge filesystem manipulator, libburnia project.\n"
        "\n"
        "Beginning to scan for devices ...\n"
        "Full drive scan done.\n"
        "-----------------------------------------------------------------------------\n"
        "0  -dev '/dev/sr1' rwrw-- :  'HL-DT-ST' 'DVDRAM GH24NSD1'\n"
        "1  -dev '/dev/sr0' rwrw-- :  'TSSTcorp' 'CDDVDW SH-S203B '\n"
        "2  -dev '/dev/sr2' rwrw-- :  '' ''\n"
        "-----------------------------------------------------------------------------\n";
    // Banner, blank and dashed lines are skipped. Vendor and product are joined with one space and
    // a trailing space is trimmed. A drive whose vendor and product are both empty is named by its
    // address.
    const auto drives = parseDeviceListing(output);
    ASSERT_EQ(drives.size(), 3u);
    EXPECT_EQ(drives[0].address, "/dev/sr1");
    EXPECT_EQ(drives[0].name, "HL-DT-ST DVDRAM GH24NSD1");
    EXPECT_EQ(drives[1].name, "TSSTcorp CDDVDW SH-S203B");
    EXPECT_EQ(drives[2].name, "/dev/sr2");
    // A SORRY message without any drive lines gives an empty list.
    EXPECT_TRUE(parseDeviceListing("xorriso : SORRY : No drives found\n").empty());
}

TEST(XorrisoOutput, MediumStates) {
    struct Case {
        const char* output;
        bool present, blank, appendable, closed;
        const char* name;
        uint64_t freeBytes;
    };
    // When "Media blocks" is present, free space is its writable count in 2048-byte blocks: 359844
    // × 2048 = 736,960,512, not the 703m of the summary. Otherwise the summary's figure counts in
    // binary units, so 4.2g is 4.2 × 1024³ bytes cut to an integer. The name stops at a comma, and
    // output without a medium leaves every field at its default.
    const Case cases[] = {
        {"Media current: CD-R\nMedia status : is blank\n"
         "Media blocks : 0 readable , 359844 writable , 359844 overall\n"
         "Media summary: 0 sessions, 0 data blocks, 0 data,  703m free\n",
         true, true, false, false, "CD-R", 359844ull * 2048},
        {"Media current: DVD+RW\nMedia status : is written , is appendable\n"
         "Media summary: 1 session, 1496 data blocks, 2992k data, 4.2g free\n",
         true, false, true, false, "DVD+RW", static_cast<uint64_t>(4.2 * 1024 * 1024 * 1024)},
        {"Media current: DVD-ROM\nMedia status : is written , is closed\n"
         "Media summary: 1 session, 1496 data blocks, 2992k data, 0 free\n",
         true, false, false, true, "DVD-ROM", 0},
        {"Media current: stdio file, overwriteable\nMedia status : is blank\n"
         "Media summary: 0 sessions, 0 data blocks, 0 data, 78.5g free\n",
         true, true, false, false, "stdio file", static_cast<uint64_t>(78.5 * 1024 * 1024 * 1024)},
        {"Media current: is not present\nMedia status : is not present\n", false, false, false,
         false, "", 0},
        {"libburn : FAILURE : Cannot access '/dev/sr0' as SG_IO CDROM drive\n", false, false, false,
         false, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        const MediumState s = parseMediumState(c.output);
        EXPECT_EQ(s.present, c.present);
        EXPECT_EQ(s.blank, c.blank);
        EXPECT_EQ(s.appendable, c.appendable);
        EXPECT_EQ(s.closed, c.closed);
        EXPECT_EQ(s.name, c.name);
        EXPECT_EQ(s.freeBytes, c.freeBytes);
    }
}

TEST(XorrisoOutput, WritePercentAndComparisonVerdict) {
    // The percent is the figure ending in % that follows the sector count of a "Writing:" line.
    EXPECT_DOUBLE_EQ(*parseWritePercent("xorriso : UPDATE : Writing:      47776s   48.8%   fifo "
                                        "100%  buf  50%  115.3xD"),
                     48.8);
    EXPECT_FALSE(parseWritePercent("xorriso : UPDATE :      20 files added in 1 seconds"));
    // A "Writing:" line without a percent yields nothing.
    EXPECT_FALSE(parseWritePercent("xorriso : UPDATE : Writing: sector 12 of ..."));

    EXPECT_TRUE(
        comparisonMatched("Volume id : 'X'\nBoth file objects match as far as expectable.\n"));
    // The difference report ends in "Differences detected.", which must not be read as a match.
    EXPECT_FALSE(comparisonMatched(
        "- '/b/p.jpg' (DISK) : CONTENT :  differs by at least 8 bytes. First at 1918976\n"
        "Differences detected.\n"));
    EXPECT_FALSE(comparisonMatched("xorriso : FAILURE : Cannot read ISO image\n"));
}

TEST(ImageFolder, VariableThenRegistryThenDataFolder) {
    ScratchFolder scratch;
    // Both overrides point into the scratch folder: the registry variable at a file there, and the
    // data home at a folder there.
    EnvironmentOverride registry("KADRIX_REGISTRY", (scratch.path() / "registry.json").string());
    EnvironmentOverride data("XDG_DATA_HOME", (scratch.path() / "data").string());
    {
        EnvironmentOverride unset(ImageFolderVariable, std::nullopt);
        // With the variable unset and no registry value, the folder is kadrix/discs below the data
        // home.
        EXPECT_EQ(imageFolder(), scratch.path() / "data" / "kadrix" / "discs");
        ASSERT_TRUE(platform::RegistryStore::instance().setValue(ImageFolderKey, ImageFolderValue,
                                                                 "/site/discs"));
        // A registry value wins over the data folder.
        EXPECT_EQ(imageFolder(), "/site/discs");
    }
    // The registry value written above stays, yet the variable still wins over it.
    EnvironmentOverride set(ImageFolderVariable, "/elsewhere");
    EXPECT_EQ(imageFolder(), "/elsewhere");
}

TEST(ImageFolder, PlacingNeverReplacesADisc) {
    ScratchFolder scratch;
    std::tm t{};
    // tm_year counts from 1900 and tm_mon from 0, so this is 2026, month 12, day 2, at 08:05:09.
    t.tm_year = 126, t.tm_mon = 11, t.tm_mday = 2, t.tm_hour = 8, t.tm_min = 5, t.tm_sec = 9;
    const std::string stem = imageFileStem(t);
    EXPECT_EQ(stem, "20261202-080509");
    testing::writeFile(scratch.path() / (stem + ".iso"), "first");
    testing::writeFile(scratch.path() / ".part", "second");
    const auto placed = placeImage(scratch.path() / ".part", scratch.path(), stem);
    ASSERT_TRUE(placed) << placed.message();
    // The existing stem.iso keeps its contents, and the new image gets a -2 suffix instead of
    // replacing it.
    EXPECT_EQ(placed->filename(), stem + "-2.iso");
    EXPECT_EQ(testing::readFile(scratch.path() / (stem + ".iso")), "first");
    EXPECT_EQ(testing::readFile(*placed), "second");
}

}  // namespace
}  // namespace kadrix::discburn
