/*
 * Declarations fill two lists, flags and options, which parse() then updates from the command
 * line. Lookups read the same entries, so before parse() they yield the defaults. Names have to be
 * declared before parse() runs, because it matches arguments against the lists as they stand.
 */
#include <algorithm>
#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <utility>

#include <velnor/core/parser/CmdLineParser.h>

namespace velnor::core::parser {

namespace {

// POSIX systems pass on only the low eight bits of an exit status, so a shell there sees 1.
constexpr int kExitCode = -255;

// The width applies to one output only, so it is set again for each cell. A longer cell is not
// cut; it pushes the rest of its row to the right.
void printRow(std::ostream& out, std::initializer_list<std::string> cells) {
    for (const std::string& cell : cells) {
        out << std::left << std::setw(20) << cell;
    }
    out << '\n';
}

// Taking the maximum keeps resize() from cutting a text that is longer than the width.
std::string padded(std::string text, std::size_t width) {
    text.resize(std::max(text.size(), width), ' ');
    return text;
}

// The three blanks are as wide as a symbol, which keeps the marks aligned between rows.
const char* mark(bool condition, const char* symbol) {
    return condition ? symbol : "   ";
}

const char* truthOf(const std::string& flagValue) {
    return flagValue == "1" ? "true" : "false";
}

}  // namespace

CmdLineParser::CmdLineParser(int argc, char** argv) : mArgv(argv), mArgc(argc) {
    addFlag("help", "display a help message");
}

void CmdLineParser::setAppDescription(std::string description) {
    mAppDescription = std::move(description);
}

void CmdLineParser::addFlag(std::string name, std::string description) {
    mFlags.push_back({std::move(name), std::move(description), "0", "0", false, false});
}

void CmdLineParser::addOption(std::string name, std::string description, std::string defaultValue,
                              bool mandatory) {
    // The default is needed twice, so it is copied here before the original is moved into the
    // entry.
    std::string value = defaultValue;
    mOptions.push_back({std::move(name), std::move(description), std::move(value), std::move(defaultValue),
                        false, mandatory});
}

void CmdLineParser::parse() {
    readArguments();
    // Help is handled before the mandatory check, so -help works without the mandatory options.
    if (get<bool>("help")) {
        printUsage("");
        std::exit(kExitCode);
    }
    for (const t_arg& option : mOptions) {
        if (option.mandatory && !option.isSet) {
            std::cerr << "Warning: Option \"" << option.name << "\" must be set!!" << std::endl;
            printUsage("");
            std::exit(kExitCode);
        }
    }
}

void CmdLineParser::readArguments() {
    for (int i = 0; i < mArgc; ++i) {
        // An empty argument is skipped too, as its first character is the terminating null.
        if (mArgv[i][0] != '-') {
            continue;
        }
        // Only one minus sign is removed: "--help" becomes "-help" and does not match the flag
        // "help".
        const std::string name = mArgv[i] + 1;
        for (t_arg& flag : mFlags) {
            if (flag.name == name) {
                flag.value = "1";
                flag.isSet = true;
            }
        }
        for (t_arg& option : mOptions) {
            if (option.name != name) {
                continue;
            }
            if (i + 1 >= mArgc) {
                std::cerr << "Warning: Option \"" << name << "\" requires an argument!! Value unchanged!!"
                          << std::endl;
                std::exit(kExitCode);
            }
            // Advancing i consumes the value, so "-x -5" gives the option x the value "-5" instead
            // of reading it as a switch. If an option is repeated, the last value wins.
            option.value = mArgv[++i];
            option.isSet = true;
        }
    }
}

bool CmdLineParser::isSet(const std::string& name) const {
    const t_arg* arg = find(name);
    return arg && arg->isSet;
}

std::string CmdLineParser::getValue(const std::string& name) const {
    const t_arg* arg = find(name);
    return arg ? arg->value : std::string();
}

void CmdLineParser::printUsage(const std::string& message) const {
    std::ostringstream out;
    if (!mAppDescription.empty()) {
        out << mAppDescription << '\n';
    }
    out << "Command line options:\n";
    printRow(out, {"Option", "Default", "Current", "Description"});
    out << std::string(80, '-') << '\n';
    for (const t_arg& flag : mFlags) {
        // The first cell fills its column exactly: 1 + 16 + 3 = 20 characters here, and 1 + 13 + 3
        // + 3 = 20 for the options below.
        printRow(out, {"-" + padded(flag.name, 16) + mark(flag.isSet, "(*)"), truthOf(flag.defaultValue),
                       truthOf(flag.value), flag.description});
    }
    for (const t_arg& option : mOptions) {
        printRow(out,
                 {"-" + padded(option.name, 13) + mark(option.mandatory, "(+)") + mark(option.isSet, "(*)"),
                  option.defaultValue, option.value, option.description});
    }
    out << "\n(+): mandatory argument\n(*): argument was set on commandline\n\n";
    if (!message.empty()) {
        out << message << '\n';
    }
    std::cerr << out.str();
}

// The result points into one of the vectors, so a later addFlag() or addOption() may invalidate
// it.
const CmdLineParser::t_arg* CmdLineParser::find(const std::string& name) const {
    for (const std::vector<t_arg>* list : {&mFlags, &mOptions}) {
        for (const t_arg& arg : *list) {
            if (arg.name == name) {
                return &arg;
            }
        }
    }
    return nullptr;
}

}  // namespace velnor::core::parser
