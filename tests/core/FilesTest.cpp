/*
 * Checks `Filesystem` and `Resources` against real files in a temporary folder, mostly by relative
 * paths. The fixture clears the two environment variables that steer the search for data, and
 * tests in which that search may climb first go five folders deep, because it looks in up to four
 * parents. Removing the root is tried only in a child process whose system call filter refuses
 * removals, so a refusal missing in the library still meets one in the kernel. Many messages are
 * compared word for word, so rewording them in the library breaks these tests.
 */
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <iostream>
#include <vector>

#include <boost/filesystem/operations.hpp>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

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

#if defined(__x86_64__)
constexpr unsigned int kAuditArch = AUDIT_ARCH_X86_64;
#elif defined(__i386__)
constexpr unsigned int kAuditArch = AUDIT_ARCH_I386;
#elif defined(__aarch64__)
constexpr unsigned int kAuditArch = AUDIT_ARCH_AARCH64;
#else
#error "The system call filter of these tests knows no other instruction set."
#endif

/// Makes every later call of this process that removes or renames a file or a directory fail with EPERM,
/// for good.
/// @return false if the kernel did not take the filter
bool forbidRemovals() {
    // The upper half holds the action and the lower half the error number that the caller sees in
    // `errno`.
    constexpr unsigned int kRefuse = SECCOMP_RET_ERRNO | EPERM;
    // The last two numbers of a jump tell how many instructions to skip if it holds and if it does
    // not: 1, 0 steps over the refusal on a match. The instruction set is tested first, because
    // the numbers of the calls depend on it. The call's number then stays loaded for the
    // comparisons appended below.
    std::vector<sock_filter> program = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kAuditArch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, kRefuse),  // every call of another instruction set
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, 0x40000000, 0, 1),  // the x32 numbering
        BPF_STMT(BPF_RET | BPF_K, kRefuse)};
    for (const long call : {
#ifdef __NR_unlink
             long(__NR_unlink), long(__NR_rmdir),
#endif
             long(__NR_unlinkat), long(__NR_rename), long(__NR_renameat), long(__NR_renameat2)}) {
        // An equal number falls through to the refusal, any other skips it. With six calls the
        // program ends up with 6 + 2 * 6 + 1 = 19 instructions.
        program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned int>(call), 0, 1));
        program.push_back(BPF_STMT(BPF_RET | BPF_K, kRefuse));
    }
    // Only a call that matched nothing above gets here, so this must stay last.
    program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    const sock_fprog filter = {static_cast<unsigned short>(program.size()), program.data()};
    // An unprivileged process may install a filter only after giving up new privileges, hence the
    // order. The kernel copies the program, so the vector may go when the function returns.
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
}

/// Asks to remove the root, spelt with one to three slashes, in a process that can remove nothing.
/// @return the number of spellings that were not refused as they should be
int removeTheRootWithoutHarm() {
    if (!forbidRemovals()) {
        std::cerr << "the removals could not be forbidden\n";
        // This cannot be mistaken for a count of spellings, which is at most 3.
        return 100;
    }
    int wrong = 0;
    for (const std::string path : {"/", "//", "///"}) {
        try {
            Filesystem::rm(path);
            std::cerr << path << " was not refused\n";
            ++wrong;
        } catch (const Exception& error) {
            const std::string expected =
                "Filesystem exception: rm(" + path + ") failed with refusing to remove the root '/'";
            if (error.what() != expected) {
                std::cerr << error.what() << "\n";
                ++wrong;
            }
        }
    }
    return wrong;
}

class Files : public ::testing::Test {
protected:
    // A variable from the caller's environment, or one set by an earlier test in the same process,
    // would otherwise direct the search.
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
    // Removing what is no longer there counts as success.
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
    // 300 characters exceed the usual limit of 255 for a name, so the lookup itself fails, which
    // is reported, unlike a path that is merely absent.
    EXPECT_THROW_MESSAGE(Filesystem::rm(std::string(300, 'x')), Exception,
                         StartsWith("Filesystem exception: rm(xxx"));
    EXPECT_THROW_MESSAGE(Filesystem::ls("", ""), Exception, StartsWith("\nNot found: "));
    EXPECT_THROW_MESSAGE(Filesystem::ls("no", ""), Exception,
                         "\nNot found: " + (std::filesystem::current_path() / "no").string());
    EXPECT_THROW_MESSAGE(Filesystem::ls("file", ""), Exception,
                         "\n'file' is a file, but must be a directory.");
    // Missing parents are not created, and this failure arrives as Boost's own exception.
    EXPECT_THROW(Filesystem::mkdir("no/parent"), boost::filesystem::filesystem_error);

    // A link to itself cannot be resolved, so the listing cannot tell what kind of entry it is.
    std::filesystem::create_symlink("loop", "loop");
    EXPECT_THROW_MESSAGE(Filesystem::ls(".", ""), Exception, StartsWith("loop "));
}

TEST_F(Files, TheWorkingAndParentDirectoriesAreNeverRemoved) {
    descend();  // so that ".." is inside the temporary folder too
    writeFile("x/kept");
    writeFile("../kept");
    // After any slashes are dropped, each form ends in a dot name. `../5` is the working directory
    // itself, so `../5/..` is its parent.
    for (const std::string path : {".", "..", "./", "..//", "x/.", "x/..", "x/../.", "../5/.."}) {
        EXPECT_THROW_MESSAGE(
            Filesystem::rm(path), Exception,
            "Filesystem exception: rm(" + path + ") failed with refusing to remove '.' or '..'");
    }
    // The refusal must come before anything is deleted, not after the contents have gone.
    EXPECT_TRUE(Filesystem::exists("x/kept"));
    EXPECT_TRUE(Filesystem::exists("../kept"));

    EXPECT_TRUE(Filesystem::rm("x/"));
    EXPECT_FALSE(Filesystem::exists("x"));
}

TEST_F(Files, TheRootIsNeverRemoved) {
    // The filter cannot be taken back, so it has to live and die in a child process. `std::_Exit`
    // turns the result into the child's status and skips the exit handlers inherited from the test
    // program.
    EXPECT_EXIT(std::_Exit(removeTheRootWithoutHarm()), ::testing::ExitedWithCode(0), "");
}

TEST_F(Files, AreListedByKindOrBySuffix) {
    for (const char* name : {"a.txt", "b.png", "c.txt/inner.txt", "txt", "d.txt.png"}) {
        writeFile(name);
    }
    // The entry present beforehand shows that `ls` appends to the list and does not clear it.
    std::vector<std::string> files = {"kept"};
    std::vector<std::string> dirs;
    Filesystem::ls(".", files, dirs);
    EXPECT_THAT(files, UnorderedElementsAre("kept", "a.txt", "b.png", "txt", "d.txt.png"));
    EXPECT_THAT(dirs, ElementsAre("c.txt"));
    // Left out are the directory with that suffix, the file inside it, the name without a dot and
    // the one with `.txt` in the middle.
    EXPECT_THAT(Filesystem::ls(".", ".txt"), ElementsAre("a.txt"));
    EXPECT_THAT(Filesystem::ls(".", ""), UnorderedElementsAre("a.txt", "b.png", "txt", "d.txt.png"));
}

TEST_F(Files, EachDataDirectoryWinsOverThoseSearchedAfterIt) {
    descend();
    setenv("VELNORDATADIR", "first", 1);
    setenv("VELNOR", "last", 1);
    writeFile("../../../../../data/DATA_DIR_ID.txt");  // too far up
    writeFile("data/no marker");
    EXPECT_EQ(errorsOf([] { EXPECT_EQ(Resources("", "app").getDataDirPath(), ""); }),
              "Searching for data dir...\nData directory not found!\n");

    // The markers are made from the last place searched to the first, and the older ones stay.
    // Each new one therefore has to win over all those made before it.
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
    // This leads to the same looping `./data`, so `last` is the only place left to find the
    // marker.
    setenv("VELNORDATADIR", ".", 1);
    setenv("VELNOR", "last", 1);
    writeFile("last/data/DATA_DIR_ID.txt");
    std::filesystem::create_symlink("tutorials", "last/data/tutorials");
    writeFile("last/data/app/file");
    EXPECT_EQ(Resources("", "app").getDataDirPath(), "last/data/app");
}

TEST_F(Files, AnApplicationsFolderIsPreferredAmongTheTutorials) {
    writeFile("data/DATA_DIR_ID.txt");
    // In the second round both folders exist, and the one among the tutorials has to win.
    // Reversing the list would break the test.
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
    // Without its leading slash the path names nothing below the working directory. Joined by a
    // slash to the empty data directory, it would be an absolute path that does exist, and that
    // must not pass for a data file.
    EXPECT_EQ(nothingFound.findFile(dir.path().substr(1)), "");
}

}  // namespace
}  // namespace velnor::tests
