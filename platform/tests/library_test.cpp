/*
 * Loads a test plugin from the program folder under the name KxTestPlugin.DLL and calls its one
 * export. It also checks that a missing library, a missing entry or a name in the wrong case comes
 * back as a failure naming what was missing, through both the C++ wrapper and the C entries.
 */
#include "kadrix/platform/library.h"

#include <gtest/gtest.h>

#include "kadrix/platform/file_services.h"

using namespace kadrix::platform;

TEST(Library, FindsALibraryInTheProgramFolderUnderItsHistoricalName) {
    auto library = SharedLibrary::load("KxTestPlugin.DLL");
    ASSERT_TRUE(library.ok()) << library.message();
    EXPECT_EQ(library->path(), hostProgramFolder() + "KxTestPlugin.DLL");
    auto answer = library->function<int(int)>("KxTestAnswer");
    ASSERT_TRUE(answer.ok());
    // The plugin returns x * 2 + 1, so 20 gives 41.
    EXPECT_EQ((*answer)(20), 41);
}

TEST(Library, MissingLibraryOrEntryIsAFailureValue) {
    auto missing = SharedLibrary::load("NoSuchLibrary.dll");
    ASSERT_FALSE(missing.ok());
    EXPECT_NE(missing.message().find("NoSuchLibrary.dll"), std::string::npos);

    auto library = SharedLibrary::load("KxTestPlugin.DLL");
    ASSERT_TRUE(library.ok());
    // entry gives a raw null for a missing name, while function wraps the miss in a failure value.
    EXPECT_EQ(library->entry("NoSuchEntry"), nullptr);
    auto fn = library->function<void()>("NoSuchEntry");
    ASSERT_FALSE(fn.ok());
    EXPECT_NE(fn.message().find("NoSuchEntry"), std::string::npos);

    EXPECT_FALSE(SharedLibrary::load("").ok());
    // Only the case of the extension differs, and the file is not found.
    EXPECT_FALSE(SharedLibrary::load("KxTestPlugin.dll").ok()) << "names are case-sensitive files";
}

TEST(Library, TheProgramFolderComesFirst) {
    // The address of kx_load_library identifies the module that contains it.
    const auto folders = librarySearchFolders(reinterpret_cast<const void*>(&kx_load_library));
    ASSERT_GE(folders.size(), 1u);
    // Folders come without the trailing slash that hostProgramFolder carries.
    EXPECT_EQ(folders.front() + "/", hostProgramFolder());
    // A null address names the test executable itself.
    EXPECT_EQ(moduleFileName(nullptr), hostProgramFolder() + "platform_library_tests");
    EXPECT_NE(moduleFileName(reinterpret_cast<const void*>(&kx_load_library))
                  .find("libkadrix_platform.so"),
              std::string::npos);
}

TEST(Library, CEntriesReportWhy) {
    EXPECT_EQ(kx_load_library("NoSuchLibrary.dll"), nullptr);
    EXPECT_NE(std::string(kx_library_error()).find("NoSuchLibrary.dll"), std::string::npos);
    void* lib = kx_load_library("KxTestPlugin.DLL");
    ASSERT_NE(lib, nullptr);
    EXPECT_NE(kx_library_entry(lib, "KxTestAnswer"), nullptr);
    EXPECT_EQ(kx_library_entry(lib, "Nope"), nullptr);
    // kx_library_error reports the last failure, here the missing entry.
    EXPECT_NE(std::string(kx_library_error()).find("Nope"), std::string::npos);
    kx_free_library(lib);
    // Freeing a null handle is accepted.
    kx_free_library(nullptr);
}
