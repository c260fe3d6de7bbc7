/*
 * Tests that drive CVrelManager through Initialize, SetFullPath, Decode, GetImageBuffer and
 * Terminate. Some tests use the library found beside the program. Others use a fake library whose
 * module handle VrelFakeTest publishes. Each test checks the returned codes, the image size, the
 * log lines read through LogTail and the bytes of the buffer copy. Errors the manager throws as
 * CException pointers are turned into plain codes by thrownCode, so a test can compare them like
 * returned statuses.
 */
#include "kadrix/camera/vrel_manager.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "image_fixtures.h"
#include "test_folder.h"

namespace kadrix::camera {
namespace {

using test::crlf;
using test::LogTail;

// Runs the call and returns the code of a thrown CException pointer, deleting the object it
// caught. It returns ERR_NONE when nothing is thrown; other exception types pass through.
ERROR_T thrownCode(auto&& call) {
    try {
        call();
    } catch (CException* e) {
        const ERROR_T code = e->GetErrorCode();
        delete e;
        return code;
    }
    return ERR_NONE;
}

ERROR_T decode(CVrelManager& manager, const std::string& name) {
    // The name is made absolute against the working folder, where the test wrote the file, so the
    // manager gets a full path.
    std::string path = std::filesystem::absolute(name).string();
    manager.SetFullPath(path.data());
    return manager.Decode();
}

TEST(VrelManager, DecodesATinyDngThroughRostra) {
    // Withdrawing the shared handle name keeps a handle published by another test from being
    // found.
    shm_unlink(KxSharedObjectName(SHARED_NAME_HANDLE).c_str());  // "Rostra.dll" beside the program
    // Every pixel differs by position, so a swapped row or column shows: (2,1) gives 1000 + 14 +
    // 131 = 1145.
    auto value = [](int x, int y) { return static_cast<std::uint16_t>(1000 + 7 * x + 131 * y); };
    const std::uint32_t offset = test::writeTinyDng("tiny.dng", 32, 24, value);
    CVrelManager manager;
    manager.Initialize();
    LogTail log;
    ASSERT_EQ(decode(manager, "tiny.dng"), ERR_NONE);
    EXPECT_EQ(manager.GetWidth(), 32u);
    EXPECT_EQ(manager.GetHeight(), 24u);
    // The whole log is compared, including the data offset writeTinyDng reported; crlf gives the
    // log's line endings.
    EXPECT_EQ(
        log.next(),
        crlf("[----]\n[FUNC] CVrelManager::Decode\n[FUNC] GetVrelToMainImage - 0\n"
             "[VALU] _unWidth  - 32\n[VALU] _unHeight - 24\n[VALU] _nBits    - 16\n"
             "[VALU] _ulOffset - " +
             std::to_string(offset) + "\n[WAPI] HeapFree - 1\n[FUNC] CVrelManager::Decode - 0\n"));
    unsigned char* copy = nullptr;
    manager.GetImageBuffer(&copy);
    ASSERT_NE(copy, nullptr);
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 32; ++x) {
            std::uint16_t v = 0;
            // Two bytes per pixel, row by row, 32 pixels wide: pixel (3,2) starts at byte (2 * 32
            // + 3) * 2 = 134.
            std::memcpy(&v, copy + (y * 32 + x) * 2, 2);
            ASSERT_EQ(v, value(x, y)) << x << "," << y;
        }
    }
    // The copy belongs to the caller and is released with free.
    std::free(copy);
    manager.Terminate();
    // A second Terminate must do no harm.
    manager.Terminate();
}

TEST(VrelManager, AFileRostraCannotReadIsItsOddStatus) {
    shm_unlink(KxSharedObjectName(SHARED_NAME_HANDLE).c_str());
    test::writeFile("photo.raw", std::string("this is no raw file"));
    CVrelManager manager;
    manager.Initialize();
    // Both a file that is not a raw file and a file that does not exist come back as status 1.
    EXPECT_EQ(decode(manager, "photo.raw"), 1);
    EXPECT_EQ(decode(manager, "absent.raw"), 1);
    // With no decoded image, asking for the buffer throws ERR_NOT_READY.
    EXPECT_EQ(thrownCode([&] {
                  unsigned char* p = nullptr;
                  manager.GetImageBuffer(&p);
              }),
              ERR_NOT_READY);
}

// publish loads a fake library from a folder beside the program and publishes the module holding
// its fakeAnchor symbol. TearDown withdraws that handle before dlclose, so nothing is left
// pointing into an unloaded library.
class VrelFakeTest : public ::testing::Test {
  protected:
    void publish(const char* folder) {
        const std::string fake = (test::programFolder() / folder / "Rostra.dll").string();
        library_ = dlopen(fake.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library_, nullptr) << dlerror();
        published_ = std::make_unique<test::PublishedHandle>(
            KxModuleHandleOf(dlsym(library_, "fakeAnchor")));
    }
    void TearDown() override {
        published_.reset();
        if (library_)
            dlclose(library_);
    }
    void* library_ = nullptr;
    std::unique_ptr<test::PublishedHandle> published_;
};

TEST_F(VrelFakeTest, StatusesOfTheEntryComeBackAsFailures) {
    publish("camera_fakes");
    CVrelManager manager;
    manager.Initialize();
    // The fake reads the file's numbers: the first is the entry's status, the next two are the
    // width and height.
    test::writeFile("ok.raw", std::string("0 100 50 16 4096"));
    ASSERT_EQ(decode(manager, "ok.raw"), ERR_NONE);
    struct Case {
        const char* content;
        int result;
    };
    // The library's status comes back as it is, even or odd.
    const Case cases[] = {{"5 0 0 0 0", 5}, {"2 0 0 0 0", 2}, {"-4 0 0 0 0", -4}};
    for (const Case& c : cases) {
        test::writeFile("bad.raw", std::string(c.content));
        LogTail log;
        EXPECT_EQ(decode(manager, "bad.raw"), c.result) << c.content;
        // The status is the first word of the content, for example "-4".
        const std::string status =
            std::string(c.content).substr(0, std::string(c.content).find(' '));
        EXPECT_EQ(
            log.next(),
            crlf("[----]\n[FUNC] CVrelManager::Decode\n[FUNC] GetVrelToMainImage - " + status +
                 "\n[ERR!] - [FUNC] GetVrelToMainImage\n"
                 "[FUNC] CVrelManager::Decode - " +
                 std::to_string(c.result) + "\n"));
        // The earlier image and its size stay.
        EXPECT_EQ(manager.GetWidth(), 100u);
    }
    unsigned char* copy = nullptr;
    manager.GetImageBuffer(&copy);
    // The buffer is 2 * 100 * 50 = 10000 bytes, so 9999 is its last byte. 9999 taken as a byte is
    // 15. The image from ok.raw outlived the three failures.
    EXPECT_EQ(copy[9999], static_cast<unsigned char>(9999));  // 2 x 100 x 50 bytes
    std::free(copy);
}

// The host may name its file before Initialize or after it; the library gets the host's file.
TEST_F(VrelFakeTest, TheFileNamedBeforeOrAfterInitializeIsDecoded) {
    publish("camera_fakes");
    test::writeFile("named.raw", std::string("0 7 3 8 0"));
    std::string path = std::filesystem::absolute("named.raw").string();
    const std::string library = (test::programFolder() / "camera_fakes/Rostra.dll").string();
    // The same decode must succeed in both orders.
    for (const bool namedFirst : {true, false}) {
        SCOPED_TRACE(namedFirst ? "named first" : "named after Initialize");
        CVrelManager manager;
        LogTail log;
        if (namedFirst)
            manager.SetFullPath(path.data());
        manager.Initialize();
        if (!namedFirst)
            manager.SetFullPath(path.data());
        ASSERT_EQ(manager.Decode(), ERR_NONE);
        EXPECT_EQ(manager.GetWidth(), 7u);
        // In both orders, the loader logs the fake library's full path.
        EXPECT_NE(log.next().find(crlf("[FUNC] CVrelManager::_LoadLibrary\n"
                                       "[VALU] _pszFullPath - " +
                                       library + "\n")),
                  std::string::npos);
    }
}

TEST_F(VrelFakeTest, TwelveBitImagesAreSizedWithOneBytePerPixel) {
    publish("camera_fakes");
    CVrelManager manager;
    manager.Initialize();
    test::writeFile("twelve.raw", std::string("0 10 3 12 0"));
    ASSERT_EQ(decode(manager, "twelve.raw"), ERR_NONE);
    unsigned char* copy = nullptr;
    manager.GetImageBuffer(&copy);
    // 10 x 3 pixels at one byte each is 30 bytes, so index 29 is the last one; a larger read would
    // trip the address sanitizer.
    EXPECT_EQ(copy[29], 29);  // 30 bytes; ASan guards the end
    std::free(copy);
}

TEST_F(VrelFakeTest, DecodeNeedsTheEntryOfALoadedLibrary) {
    publish("camera_fakes");
    CVrelManager manager;
    LogTail log;
    // Decode before Initialize finds no entry and logs that.
    EXPECT_EQ(manager.Decode(), ERR_NOT_READY);
    EXPECT_NE(log.next().find("[ERR!] - [VALU] GetVrelToMainImage\r\n"), std::string::npos);
    manager.Initialize();
    manager.Terminate();
    // After Terminate, the entry is gone again.
    EXPECT_EQ(manager.Decode(), ERR_NOT_READY);
}

TEST_F(VrelFakeTest, AMissingEntryOrLibraryIsRefused) {
    publish("camera_fakes_partial");
    {
        CVrelManager manager;
        // The partial fake's handle is published, but Initialize refuses it with ERR_FAILED.
        EXPECT_EQ(thrownCode([&] { manager.Initialize(); }), ERR_FAILED);
    }
    // The fake's handle is withdrawn first, so the module holding printf is the only one
    // published.
    published_.reset();
    test::PublishedHandle libc(KxModuleHandleOf(reinterpret_cast<const void*>(&std::printf)));
    CVrelManager manager;
    LogTail log;
    EXPECT_EQ(thrownCode([&] { manager.Initialize(); }), ERR_MODULE);
    // That module leads to ERR_MODULE, with the LoadLibrary error in the log.
    EXPECT_NE(log.next().find("[ERR!] - [WAPI] LoadLibrary\r\n"), std::string::npos);
}

}  // namespace
}  // namespace kadrix::camera
