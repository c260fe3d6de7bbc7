/*
 * Checks the mapping of the three-way delete answer, the copying of files into a cache folder
 * under free numbers, and the test for movie extensions against a '|'-separated list.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "mainwindow/DeleteRules.h"

using namespace kadrix::clinical;
namespace fs = std::filesystem;

TEST(DeleteRules, ThreeWayAnswers) {
    // Only 6 and 7 map to Yes and No; every other value tested cancels.
    EXPECT_EQ(deleteAnswerOf(6), DeleteAnswer::Yes);
    EXPECT_EQ(deleteAnswerOf(7), DeleteAnswer::No);
    for (int other : {0, 1, 2, -1}) EXPECT_EQ(deleteAnswerOf(other), DeleteAnswer::Cancel);
}

TEST(DeleteRules, CopiesGoToFreeNumbersAndNeverOverwrite) {
    char pattern[] = "/tmp/kadrix-delete-XXXXXX";
    const fs::path root = ::mkdtemp(pattern);
    const fs::path cache = root / "cache" / "张三~5";
    fs::create_directories(cache);
    std::ofstream(cache / "1.jpg") << "kept";
    std::ofstream(root / "a.jpg") << "A";
    std::ofstream(root / "b.BMP") << "B";

    // The cache already holds 1.jpg, so a.jpg becomes 2.jpg. missing.jpg is skipped, and b.BMP
    // takes 1.BMP because numbers are counted per extension. The result lists only the copies
    // made.
    const auto copies = copyToCacheFolder(
        {(root / "a.jpg").string(), (root / "missing.jpg").string(), (root / "b.BMP").string()},
        cache.string());
    EXPECT_EQ(copies,
              (std::vector<std::string>{(cache / "2.jpg").string(), (cache / "1.BMP").string()}));
    std::ifstream kept(cache / "1.jpg");
    std::string text;
    kept >> text;
    EXPECT_EQ(text, "kept");
    EXPECT_FALSE(fs::exists(cache / "3.jpg"));  // the missing file left no empty copy
    fs::remove_all(root);
}

TEST(DeleteRules, MovieExtensions) {
    // The match ignores case, and an empty extension or an empty list never matches.
    EXPECT_TRUE(IsMovieExtension(".avi", ".Avi|"));
    EXPECT_TRUE(IsMovieExtension(".MPG", ".Avi|.mpg|"));
    EXPECT_FALSE(IsMovieExtension(".avi", ""));
    EXPECT_FALSE(IsMovieExtension(".jpg", ".Avi|.Mpg|"));
    EXPECT_FALSE(IsMovieExtension("", ".Avi|"));
}
