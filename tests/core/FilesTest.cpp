#include <cstdlib>

#include <boost/filesystem/operations.hpp>

#include <velnor/core/Exception.h>
#include <velnor/core/util/Filesystem.h>
#include <velnor/core/util/Resources.h>

#include "support/Capture.h"
#include "support/TempDir.h"

namespace velnor::tests {
namespace {

using core::Exception;
using core::util::Filesystem;
using core::util::Resources;
using ::testing::ElementsAre;
using ::testing::StartsWith;
using ::testing::UnorderedElementsAre;

class Files : public ::testing::Test {
protected:
    Files() {
        unsetenv("VELNORDATADIR");
        unsetenv("VELNOR");
    }

    /// Goes so deep that the search for data stays inside the temporary folder.
    static void descend() {
        std::filesystem::create_directories("1/2/3/4/5");
        std::filesystem::current_path("1/2/3/4/5");
    }

    TempDir dir;
};

TEST_F(Files, AreCopiedMovedAndRemoved) {
    EXPECT_TRUE(Filesystem::mkdir("folder"));
    EXPECT_FALSE(Filesystem::mkdir("folder"));
    writeFile("a", "content");
    EXPECT_TRUE(Filesystem::cp("a", "b"));
    EXPECT_TRUE(Filesystem::mv("b", "folder/c"));
    EXPECT_EQ(readFile("folder/c"), "content");
    EXPECT_FALSE(Filesystem::exists("b"));

    EXPECT_TRUE(Filesystem::rm("folder"));
    EXPECT_FALSE(Filesystem::exists("folder"));
    EXPECT_TRUE(Filesystem::rm("folder"));
}

TEST_F(Files, AreNeverOverwritten) {
    writeFile("a", "new");
    writeFile("b", "old");
    EXPECT_THROW_MESSAGE(Filesystem::mv("a", "b"), Exception,
                         StartsWith("Filesystem exception: mv(a, b) failed with "));
    EXPECT_THROW_MESSAGE(Filesystem::cp("a", "b"), Exception,
                         "Filesystem exception: cp(a, b) failed. Does b already exist?");
    EXPECT_EQ(readFile("a") + readFile("b"), "newold");
}

TEST_F(Files, FailuresNameThePath) {
    writeFile("file");
    EXPECT_THROW_MESSAGE(Filesystem::mv("no", "b"), Exception, StartsWith("Filesystem exception: mv(no, b)"));
    EXPECT_THROW_MESSAGE(Filesystem::rm(std::string(300, 'x')), Exception,
                         StartsWith("Filesystem exception: rm(xxx"));
    EXPECT_THROW_MESSAGE(Filesystem::ls("", ""), Exception, StartsWith("\nNot found: "));
    EXPECT_THROW_MESSAGE(Filesystem::ls("no", ""), Exception,
                         "\nNot found: " + (std::filesystem::current_path() / "no").string());
    EXPECT_THROW_MESSAGE(Filesystem::ls("file", ""), Exception,
                         "\n'file' is a file, but must be a directory.");
    EXPECT_THROW(Filesystem::mkdir("no/parent"), boost::filesystem::filesystem_error);

    std::filesystem::create_symlink("loop", "loop");
    EXPECT_THROW_MESSAGE(Filesystem::ls(".", ""), Exception, StartsWith("loop "));
}

TEST_F(Files, TheWorkingAndParentDirectoriesAreNeverRemoved) {
    descend();  // so that ".." is inside the temporary folder too
    writeFile("x/kept");
    writeFile("../kept");
    for (const std::string path : {".", "..", "./", "..//", "x/.", "x/..", "x/../.", "../5/.."}) {
        EXPECT_THROW_MESSAGE(
            Filesystem::rm(path), Exception,
            "Filesystem exception: rm(" + path + ") failed with refusing to remove '.' or '..'");
    }
    EXPECT_TRUE(Filesystem::exists("x/kept"));
    EXPECT_TRUE(Filesystem::exists("../kept"));

    EXPECT_TRUE(Filesystem::rm("x/"));
    EXPECT_FALSE(Filesystem::exists("x"));
}

TEST_F(Files, AreListedByKindOrBySuffix) {
    for (const char* name : {"a.txt", "b.png", "c.txt/inner.txt", "txt"}) {
        writeFile(name);
    }
    std::vector<std::string> files = {"kept"};
    std::vector<std::string> dirs;
    Filesystem::ls(".", files, dirs);
    EXPECT_THAT(files, UnorderedElementsAre("kept", "a.txt", "b.png", "txt"));
    EXPECT_THAT(dirs, ElementsAre("c.txt"));
    EXPECT_THAT(Filesystem::ls(".", ".txt"), ElementsAre("a.txt"));
}

TEST_F(Files, EachDataDirectoryWinsOverThoseSearchedAfterIt) {
    descend();
    setenv("VELNORDATADIR", "first", 1);
    setenv("VELNOR", "last", 1);
    writeFile("../../../../../data/DATA_DIR_ID.txt");  // too far up
    writeFile("data/no marker");
    EXPECT_EQ(errorsOf([] { EXPECT_EQ(Resources("", "app").getDataDirPath(), ""); }),
              "Searching for data dir...\nData directory not found!\n");

    for (const std::string parent : {"last", "../../../..", "../../..", "../..", "..", ".", "first"}) {
        writeFile(parent + "/data/DATA_DIR_ID.txt");
        EXPECT_EQ(Resources("", "app").getDataDirPath(), parent + "/data/");
    }
}

TEST_F(Files, TheSearchPassesOverDirectoriesThatCannotBeExamined) {
    descend();
    for (const std::string parent : {".", "..", "../..", "../../..", "../../../.."}) {
        std::filesystem::create_symlink("data", parent + "/data");  // a loop, which stops even root
    }
    setenv("VELNORDATADIR", ".", 1);
    setenv("VELNOR", "last", 1);
    writeFile("last/data/DATA_DIR_ID.txt");
    std::filesystem::create_symlink("tutorials", "last/data/tutorials");
    writeFile("last/data/app/file");
    EXPECT_EQ(Resources("", "app").getDataDirPath(), "last/data/app");
}

TEST_F(Files, AnApplicationsFolderIsPreferredAmongTheTutorials) {
    writeFile("data/DATA_DIR_ID.txt");
    for (const std::string path : {"./data/app", "./data/tutorials/app"}) {
        writeFile(path + "/file");
        EXPECT_EQ(errorsOf([&] { EXPECT_EQ(Resources("", "app").getDataDirPath(), path); }),
                  "Searching for data dir...\nData directory found at: ./data/\n"
                  "Found app specific data directory at : " +
                      path + "\n");
    }
    EXPECT_EQ(errorsOf([] { EXPECT_EQ(Resources("given", "app").getDataDirPath(), "given"); }),
              "Searching for data dir...\nUsing given default data dir location:given\n");
}

TEST_F(Files, AreFoundHereThenAmongTheDataButNeverInTheRoot) {
    descend();
    for (const char* name : {"both", "store/both", "store/stored"}) {
        writeFile(name);
    }
    const Resources resources("store", "");
    EXPECT_EQ(resources.findFile("both"), "both");
    EXPECT_EQ(resources.findFile("stored"), "store/stored");
    EXPECT_EQ(resources.findFile("missing"), "");

    const Resources nothingFound("", "");
    EXPECT_EQ(nothingFound.findFile("both"), "both");
    EXPECT_EQ(nothingFound.findFile(dir.path().substr(1)), "");
}

}  // namespace
}  // namespace velnor::tests
