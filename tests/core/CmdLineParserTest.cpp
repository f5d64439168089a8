/*
 * Builds command lines from strings, lets `CmdLineParser` read them and checks the values, the
 * usage table and the exits that follow. `parsed` registers one flag and two options, of which
 * `size` is mandatory, so its arguments must hold `-size` with a value unless a test wants the
 * process to end. Such tests run it in a child process; the others query the parser it returns.
 */
#include <algorithm>

#include <velnor/core/parser/CmdLineParser.h>

#include "support/Capture.h"

namespace velnor::tests {
namespace {

using core::parser::CmdLineParser;
using ::testing::ExitedWithCode;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// An exit status keeps only the low eight bits: -255 is -256 + 1, so 1 remains.
constexpr int kUsageExit = -255 & 0xff;

/// The program's name and `arguments`, as `main` receives them; they point into `arguments`.
std::vector<char*> commandLine(std::vector<std::string>& arguments) {
    // Inserting can move the strings, and a short one may hold its characters within itself, so
    // the pointers are taken only afterwards.
    arguments.insert(arguments.begin(), "program");
    std::vector<char*> argv(arguments.size());
    std::transform(arguments.begin(), arguments.end(), argv.begin(),
                   [](std::string& argument) { return argument.data(); });
    return argv;
}

/// A parser that has read these arguments. It keeps their address, but needs them only while it parses.
CmdLineParser parsed(std::vector<std::string> arguments) {
    std::vector<char*> argv = commandLine(arguments);
    CmdLineParser parser(static_cast<int>(argv.size()), argv.data());
    parser.setAppDescription("About");
    parser.addFlag("fast", "hurry");
    parser.addOption("size", "in pixels", "3", true);
    parser.addOption("a-rather-long-name", "gain", "0.5", false);
    parser.parse();
    return parser;
}

TEST(CmdLineParser, ReadsFlagsAndValuesAndIgnoresTheRest) {
    // A word without a dash, an empty word, a double dash and an unknown switch are all passed
    // over, so `size` stays 5 and does not become 6.
    const CmdLineParser parser = parsed({"stray", "", "-size", "5", "--size", "6", "-unknown", "-fast"});
    EXPECT_EQ(parser.getValueInt("size"), 5);
    EXPECT_TRUE(parser.isSet("size") && parser.getValueBool("fast") && parser.get<bool>("fast"));
    EXPECT_EQ(parser.getValueDouble("a-rather-long-name"), 0.5);
    EXPECT_FALSE(parser.isSet("a-rather-long-name") || parser.isSet("unknown"));
    EXPECT_EQ(parser.getValue("unknown"), "");
}

TEST(CmdLineParser, AValueIsNeverTakenForASwitch) {
    // The word after `-size` is taken as its value whatever it is, so no help is shown. It is not
    // a number, so it reads as the integer 0.
    const CmdLineParser parser = parsed({"-size", "-help"});
    EXPECT_EQ(parser.getValue("size"), "-help");
    EXPECT_EQ(parser.getValueInt("size"), 0);
}

TEST(CmdLineParser, AFlagAnswersForAnOptionOfTheSameName) {
    // Without arguments the flag gives 0, not the option's default of 2; with `-gain 7` it gives
    // 1, not 7.
    const std::pair<std::vector<std::string>, std::string> cases[] = {{{}, "0"}, {{"-gain", "7"}, "1"}};
    for (auto [arguments, value] : cases) {
        std::vector<char*> argv = commandLine(arguments);
        CmdLineParser parser(static_cast<int>(argv.size()), argv.data());
        parser.addOption("gain", "amplification", "2", false);
        parser.addFlag("gain", "amplify");
        parser.parse();
        EXPECT_EQ(parser.getValue("gain"), value);
        EXPECT_EQ(parser.isSet("gain"), value == "1");
    }
}

TEST(CmdLineParser, PrintsItsTable) {
    // A name of up to 14 characters leaves the next six places for the marks; the one of 19 pushes
    // the rest of its row five places to the right.
    EXPECT_EQ(errorsOf([] {
                  parsed({"-fast", "-size", "5"}).printUsage("Goodbye");
              }),
              "About\n"
              "Command line options:\n"
              "Option              Default             Current             Description         \n"
              "--------------------------------------------------------------------------------\n"
              "-help               false               false               display a help message\n"
              "-fast            (*)false               true                hurry               \n"
              "-size         (+)(*)3                   5                   in pixels           \n"
              "-a-rather-long-name      0.5                 0.5                 gain                \n"
              "\n(+): mandatory argument\n(*): argument was set on commandline\n\n"
              "Goodbye\n");
}

TEST(CmdLineParser, HelpAndMistakesEndTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // `size` is missing here too, yet the output starts with the description, so no warning about
    // it comes first.
    EXPECT_EXIT(parsed({"-help"}), ExitedWithCode(kUsageExit), StartsWith("About\nCommand line options:"));
    EXPECT_EXIT(parsed({}), ExitedWithCode(kUsageExit),
                HasSubstr("Warning: Option \"size\" must be set!!\nAbout\n"));
    EXPECT_EXIT(parsed({"-size"}), ExitedWithCode(kUsageExit),
                HasSubstr("Warning: Option \"size\" requires an argument!! Value unchanged!!\n"));
}

}  // namespace
}  // namespace velnor::tests
