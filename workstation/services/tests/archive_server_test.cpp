/*
 * Tests the picture archive both through the archive server object that a plug-in calls by method
 * name and through the archive directly. Each test gets a fresh temporary root holding the index
 * database, the archive and cache folders and a pool folder for captured files, and TearDown
 * removes it all. store and query wrap the server's StoreImage and QueryImages calls, passing the
 * description and status by reference because the server writes its results into them. The cases
 * cover the round trip, re-importing a stored file, template filtering, refusals, interrupted
 * stores, damaged index rows, the registry-loaded provider and an archive folder that cannot be
 * reached.
 */
#include <unistd.h>

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "../src/archive_index.h"
#include "kadrix/platform/class_registry.h"
#include "kadrix/platform/file_services.h"
#include "kadrix/platform/registry_store.h"
#include "kadrix/workstation/picture_archive.h"

using namespace kadrix;
using namespace kadrix::workstation;
using platform::Variant;
using platform::VariantArray;
namespace fs = std::filesystem;

namespace {

// Reads the whole file as raw bytes; a file that cannot be opened reads as an empty string.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Builds a description whose cells are all empty text, with the application number as text, as a
// plug-in sends it, and ImageID -1.
VariantArray description(int applyNo, const std::string& modality, const fs::path& file) {
    // Low bound 0, so d.at(slot) indexes slots directly.
    VariantArray d = VariantArray::oneDimension(0, slot::Count);
    for (int i = 0; i < slot::Count; ++i) d.at(i) = Variant("");
    d.at(slot::ApplyNo) = Variant(std::to_string(applyNo));
    d.at(slot::Modality) = Variant(modality);
    d.at(slot::ImageUID) = Variant("A" + std::to_string(applyNo) + "S1I1");
    d.at(slot::File) = Variant(file.string());
    d.at(slot::FileType) = Variant(file.has_extension() ? file.extension().string().substr(1) : "");
    d.at(slot::ImageID) = Variant(-1);
    return d;
}

class Archive : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the X's in place, so every test gets its own root.
        char pattern[] = "/tmp/kadrix-archive-XXXXXX";
        root_ = ::mkdtemp(pattern);
        settings_ = {root_ / "clinic.db", root_ / "archive", root_ / "cache"};
        auto archive = openPictureArchive(settings_);
        ASSERT_TRUE(archive.ok()) << archive.message();
        archive_ = *archive;
        // The server wraps the same archive, so a test can store through one and check through the
        // other.
        server_ = makeArchiveServer(archive_);
        fs::create_directories(root_ / "pool");
    }
    void TearDown() override { fs::remove_all(root_); }

    fs::path capture(const std::string& name, const std::string& content) {
        const fs::path p = root_ / "pool" / name;
        std::ofstream(p, std::ios::binary) << content;
        return p;
    }

    // StoreImage(0, description, status) as the plug-in calls it.
    int store(Variant& desc) {
        // -99 is not a status a call returns, so the value left after the call shows the server
        // wrote one.
        Variant status(-99);
        server_->call("StoreImage", {Variant(0), Variant::ref(desc), Variant::ref(status)});
        return status.toInt();
    }

    // The template goes in by reference and comes back replaced by the result list, which is
    // returned.
    Variant query(int mode, int key, Variant templ) {
        Variant status(-99);
        server_->call("QueryImages",
                      {Variant(mode), Variant(key), Variant::ref(templ), Variant::ref(status)});
        // Every query through this helper is expected to succeed, including ones that find no
        // image.
        EXPECT_EQ(status.toInt(), 0);
        return templ;
    }

    // Registers the provider library for the archive class, serving an archive with `settings`,
    // as the workstation's installation does; the registry is this test's own.
    void registerProvider(const ArchiveSettings& settings) {
        const fs::path serverFolder = root_ / "ferrolink";
        ASSERT_TRUE(writeArchiveSettingsFile(serverFolder, "20080101", settings).ok());
        // Joined by plain concatenation, so the text of hostProgramFolder must end in a separator.
        fs::create_symlink(platform::hostProgramFolder() + "Ferrolink.dll",
                           serverFolder / "Ferrolink.dll");
        ::setenv("KADRIX_REGISTRY", (root_ / "registry.json").c_str(), 1);
        const std::string key =
            std::string("HKEY_CLASSES_ROOT\\CLSID\\") + ArchiveClassId + "\\InprocServer32";
        ASSERT_TRUE(platform::RegistryStore::instance()
                        .setValue(key, "", (serverFolder / "Ferrolink.dll").string())
                        .ok());
    }

    fs::path root_;
    ArchiveSettings settings_;
    std::shared_ptr<PictureArchive> archive_;
    platform::ObjectRef server_;
};

}  // namespace

TEST_F(Archive, StoreQueryDeleteRoundTrip) {
    const fs::path file = capture("1.jpg", "jpeg bytes");
    Variant desc(description(77, "ES", file));
    ASSERT_EQ(store(desc), archive_status::Ok);
    // The id is read back from the caller's array, where a successful store writes it.
    const int id = desc.array().at(slot::ImageID).toInt();
    EXPECT_GT(id, 0);
    EXPECT_FALSE(fs::exists(file)) << "the archive takes the file over";
    EXPECT_EQ(readAll(settings_.archiveFolder / (std::to_string(id) + ".jpg")), "jpeg bytes");

    Variant second(description(77, "ES", capture("2.jpg", "second")));
    ASSERT_EQ(store(second), archive_status::Ok);
    Variant other(description(78, "ES", capture("3.jpg", "other exam")));
    ASSERT_EQ(store(other), archive_status::Ok);

    // Mode 4 with key 77 asks for every image of application 77. The result holds a header cell
    // and then one description per image, so two images give three entries; application 78 is not
    // among them.
    const Variant result = query(4, 77, Variant(description(0, "", "")));
    const VariantArray& list = result.array();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list.at(0).array().at(0).toText(), "1.0");
    // The header holds "1.0" and then a number that equals the list's length here.
    EXPECT_EQ(list.at(0).array().at(1).toInt(), 3);
    const VariantArray& first = list.at(1).array();
    EXPECT_EQ(first.at(slot::ImageID).toInt(), id) << "sorted as stored";
    EXPECT_EQ(first.at(slot::ImageUID).toText(), "A77S1I1");
    const fs::path local = first.at(slot::File).toText();
    // The file slot names a copy in the cache folder, not the archive copy.
    EXPECT_EQ(local.parent_path(), settings_.cacheFolder);
    EXPECT_EQ(readAll(local), "jpeg bytes");
    EXPECT_EQ(readAll(list.at(2).array().at(slot::File).toText()), "second");

    // Mode 3 asks for one image by id; the three-cell template carries the header in its first
    // cell, and the description comes back at index 1.
    VariantArray three = VariantArray::oneDimension(0, 3);
    three.at(0) = Variant(VariantArray({Variant("1.0"), Variant(4)}));
    const Variant single = query(3, id, Variant(three));
    EXPECT_EQ(single.array().at(1).array().at(slot::ImageID).toInt(), id);

    Variant status(-99);
    // Deleting removes the row and the cache copy, and a second delete of the same id reports
    // NoSuchImage.
    server_->call("DeleteImage", {Variant(3), Variant(id), Variant::ref(status)});
    EXPECT_EQ(status.toInt(), archive_status::Ok);
    EXPECT_EQ(query(4, 77, Variant(description(0, "", ""))).array().size(), 2u);
    EXPECT_FALSE(fs::exists(local));
    server_->call("DeleteImage", {Variant(3), Variant(id), Variant::ref(status)});
    EXPECT_EQ(status.toInt(), archive_status::NoSuchImage);
}

// The second store's source lies in the archive folder, so it stays put and becomes the first
// image's file again, while the new image gets its own copy.
TEST_F(Archive, AStoredFileImportedAgainStaysWithItsImage) {
    Variant first(description(79, "ES", capture("1.jpg", "first")));
    ASSERT_EQ(store(first), archive_status::Ok);
    const fs::path stored = settings_.archiveFolder /
                            (std::to_string(first.array().at(slot::ImageID).toInt()) + ".jpg");
    Variant again(description(79, "ES", stored));
    ASSERT_EQ(store(again), archive_status::Ok);
    EXPECT_EQ(readAll(stored), "first");
    // With the cache emptied, both descriptions must be copied anew from the archive, which proves
    // each image has its own intact file there.
    fs::remove_all(settings_.cacheFolder);  // the copies are made anew from the archive
    fs::create_directory(settings_.cacheFolder);
    const Variant result = query(4, 79, Variant(description(0, "", "")));
    ASSERT_EQ(result.array().size(), 3u);
    EXPECT_EQ(readAll(result.array().at(1).array().at(slot::File).toText()), "first");
    EXPECT_EQ(readAll(result.array().at(2).array().at(slot::File).toText()), "first");
}

TEST_F(Archive, QueryTemplateFiltersByModalityAndLeavesOutDicom) {
    // Each name is also the file's content. "d.DCM" is left out along with "b.dcm", so an
    // upper-case extension counts as DICOM too.
    for (auto [name, modality] :
         {std::pair{"a.jpg", "CT"}, {"b.dcm", "CT"}, {"c.jpg", "MR"}, {"d.DCM", "MR"}}) {
        Variant d(description(90, modality, capture(name, name)));
        ASSERT_EQ(store(d), archive_status::Ok) << name;
    }
    struct Case {
        const char* modality;
        const char* fileType;
        size_t images;
    } cases[] = {{"", "", 4}, {"CT", "", 2}, {"", "NODCM", 2}, {"MR", "NODCM", 1}, {"US", "", 0}};
    for (const Case& c : cases) {
        VariantArray t = description(0, c.modality, "");
        t.at(slot::FileType) = Variant(c.fileType);
        EXPECT_EQ(query(4, 90, Variant(t)).array().size(), c.images + 1)
            << c.modality << " " << c.fileType;
    }
}

TEST_F(Archive, RefusedStoresChangeNothing) {
    const fs::path kept = capture("kept.jpg", "x");
    struct Case {
        const char* what;
        Variant desc;
        int status;
    } cases[] = {
        {"missing file", Variant(description(5, "ES", root_ / "pool/none.jpg")),
         archive_status::NoSuchFile},
        {"short description", Variant(VariantArray::oneDimension(0, 20)),
         archive_status::BadArguments},
        {"not an array", Variant("text"), archive_status::BadArguments},
        {"application number not a number",
         [&] {
             VariantArray d = description(5, "ES", kept);
             d.at(slot::ApplyNo) = Variant("A5");
             return Variant(d);
         }(),
         archive_status::BadArguments},
    };
    for (Case& c : cases) {
        const Variant before = c.desc;
        EXPECT_EQ(store(c.desc), c.status) << c.what;
        // A refused store does not write ImageID, so each description compares equal to its copy
        // taken before the call.
        EXPECT_EQ(c.desc, before) << c.what << ": the description is left as it was";
    }
    // No refusal takes over a file: the pool file is still there, the archive folder is empty, and
    // the query finds only the header.
    EXPECT_TRUE(fs::exists(kept));
    EXPECT_TRUE(fs::is_empty(settings_.archiveFolder));
    EXPECT_EQ(query(4, 5, Variant(description(0, "", ""))).array().size(), 1u);
}

TEST_F(Archive, AStoreCutShortLeavesNoVisibleImage) {
    // What a store killed after taking its id leaves: an index row not yet stored and a partial
    // copy.
    auto index = ArchiveIndex::open(settings_.databaseFile);
    ASSERT_TRUE(index.ok());
    // Reserves a row and never completes it, as a store stopped part-way would.
    auto id = (*index)->reserve(66, "ES", "jpg");
    ASSERT_TRUE(id.ok());
    // A stray file in the archive folder is ignored, since queries go through the index.
    std::ofstream(settings_.archiveFolder / (".1.jpg.partial")) << "half";
    // Only the header comes back, because a reserved row is not listed.
    EXPECT_EQ(query(4, 66, Variant(description(0, "", ""))).array().size(), 1u);
    Variant status(-99), templ(VariantArray::oneDimension(0, 3));
    server_->call("QueryImages",
                  {Variant(3), Variant(*id), Variant::ref(templ), Variant::ref(status)});
    EXPECT_EQ(status.toInt(), archive_status::NoSuchImage);

    Variant d(description(66, "ES", capture("5.jpg", "whole")));
    ASSERT_EQ(store(d), archive_status::Ok);
    // A later store gets a fresh id rather than reusing the abandoned reservation.
    EXPECT_NE(d.array().at(slot::ImageID).toInt(), *id);
    EXPECT_EQ(query(4, 66, Variant(description(0, "", ""))).array().size(), 2u);
}

TEST_F(Archive, ADamagedDescriptionInTheIndexIsRefused) {
    auto index = ArchiveIndex::open(settings_.databaseFile);
    ASSERT_TRUE(index.ok());
    const char* const damaged[] = {
        R"([["a",[[0,2147483647],[0,2147483647]],[]]])",  // bounds no items fill
        R"([["a",[[2147483647,2]],[["e"],["e"]]]])",      // indices past 32 bits
    };
    for (const char* json : damaged) {
        // Each damaged JSON goes into its own completed row with a real archive file, so only the
        // JSON can be the cause of a refusal.
        auto id = (*index)->reserve(68, "ES", "jpg");
        ASSERT_TRUE(id.ok());
        std::ofstream(settings_.archiveFolder / (std::to_string(*id) + ".jpg")) << "x";
        ASSERT_TRUE((*index)->complete(*id, std::to_string(*id) + ".jpg", json).ok());
        EXPECT_FALSE(archive_->find(*id).ok()) << json;
    }
    // A query over application 68 meets the damaged rows and fails as a whole.
    EXPECT_FALSE(archive_->query(68, "", false).ok());
}

TEST_F(Archive, ProviderLibraryServesThroughTheRegistry) {
    registerProvider(settings_);
    // The object is created through the test's registry file and the provider library, not through
    // makeArchiveServer.
    auto server = platform::createObject(ArchiveClassId);
    ASSERT_TRUE(server.ok()) << server.message();
    Variant d(description(12, "ES", capture("p.jpg", "via provider"))), status(-99);
    (*server)->call("StoreImage", {Variant(0), Variant::ref(d), Variant::ref(status)});
    EXPECT_EQ(status.toInt(), archive_status::Ok);
    // The provider serves the same archive settings, so the image it stored is visible to this
    // test's archive.
    EXPECT_EQ(archive_->query(12, "", false)->size(), 1u) << "one archive behind both servers";
    ::unsetenv("KADRIX_REGISTRY");
}

TEST_F(Archive, AnArchiveFolderThatCannotBeReachedFailsAsAValue) {
    // A link to itself cannot be resolved, so creating the archive folder under it fails.
    fs::create_directory_symlink(root_ / "loop", root_ / "loop");  // resolves to itself
    const ArchiveSettings looping{root_ / "clinic.db", root_ / "loop" / "archive", root_ / "cache"};
    EXPECT_FALSE(openPictureArchive(looping).ok());

    // The provider library's entry reports it, as the loader calls it: as a C function.
    registerProvider(looping);
    // The provider's entry reports the unreachable folder as a failed creation rather than
    // returning a server.
    EXPECT_FALSE(platform::createObject(ArchiveClassId).ok());
    ::unsetenv("KADRIX_REGISTRY");
}
