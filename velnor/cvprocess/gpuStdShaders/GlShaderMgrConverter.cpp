// Turns a shader file into C++ source.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>

#include <velnor/core/util/detail/RegularFile.h>
#include <velnor/cvprocess/gpuStdShaders/GlShaderMgr.h>

namespace velnor::cvprocess {

using core::util::detail::FileRead;
using core::util::detail::readRegularFile;

namespace {

constexpr std::size_t kNone = std::string::npos;

/// Where a block comment opens that goes on in the next line.
std::size_t findOpenComment(const std::string& code) {
    std::size_t from = 0;
    while (true) {
        const std::size_t open = code.find("/*", from);
        if (open == kNone || code.find("//", from) < open) {
            return kNone;
        }
        const std::size_t close = code.find("*/", open + 2);
        if (close == kNone) {
            return open;
        }
        from = close + 2;
    }
}

bool isBlank(const std::string& text) {
    return text.find_first_not_of(" \t") == kNone;
}

/// One line with its share of a block comment turned into a line comment. Where a comment closes, a line
/// break splits it.
std::string withLineComments(std::string line, bool& inComment) {
    std::string result;
    if (inComment) {
        const std::size_t close = line.find("*/");
        if (close == kNone) {
            return "// " + line;
        }
        const std::string comment = line.substr(0, close);
        result = (isBlank(comment) ? "" : "// ") + comment + "\n";
        line.erase(0, close + 2);
    }
    const std::size_t open = findOpenComment(line);
    inComment = open != kNone;
    if (inComment) {
        // Code in front of the comment must stay code.
        line =
            isBlank(line.substr(0, open)) ? "// " + line.replace(open, 2, "/") : line.replace(open, 2, "//");
    }
    return result + line;
}

/// `text` as the inside of a string literal that holds its bytes whatever the compiler's character sets:
/// only printable ASCII and tabs stay as they are. A line break ends the literal's line too.
std::string literal(const std::string& text) {
    std::string result;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\n') {
            result += "\\n\\\n";
        } else if (c == '\\' || c == '"') {
            result += {'\\', c};
        } else if (c == '\r') {
            result += "\\r";
        } else if (c == '\t' || (byte >= 0x20 && byte < 0x7f)) {
            result += c;
        } else {
            char octal[5];  // all three digits, so that a digit after it is not taken in
            std::snprintf(octal, sizeof octal, "\\%03o", byte);
            result += octal;
        }
    }
    return result;
}

bool isIdentifierCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

/// Whether `word` is a keyword or an alternative operator token of C++, which no variable can be named.
bool isReservedWord(const std::string& word) {
    static const std::set<std::string> reserved = {
        "alignas",     "alignof",  "and",        "and_eq",    "asm",       "auto",         "bitand",
        "bitor",       "bool",     "break",      "case",      "catch",     "char",         "char8_t",
        "char16_t",    "char32_t", "class",      "co_await",  "co_return", "co_yield",     "compl",
        "concept",     "const",    "const_cast", "consteval", "constexpr", "constinit",    "continue",
        "decltype",    "default",  "delete",     "do",        "double",    "dynamic_cast", "else",
        "enum",        "explicit", "export",     "extern",    "false",     "float",        "for",
        "friend",      "goto",     "if",         "inline",    "int",       "long",         "mutable",
        "namespace",   "new",      "noexcept",   "not",       "not_eq",    "nullptr",      "operator",
        "or",          "or_eq",    "private",    "protected", "public",    "register",     "reinterpret_cast",
        "requires",    "return",   "short",      "signed",    "sizeof",    "static",       "static_assert",
        "static_cast", "struct",   "switch",     "template",  "this",      "thread_local", "throw",
        "true",        "try",      "typedef",    "typeid",    "typename",  "union",        "unsigned",
        "using",       "virtual",  "void",       "volatile",  "wchar_t",   "while",        "xor",
        "xor_eq"};
    return reserved.count(word) > 0;
}

/// `path` made one C++ identifier: its dots and every other character outside [A-Za-z0-9_] become
/// underscores, and a leading digit or a name that is a keyword gets "shader_" in front.
std::string variableName(std::string path) {
    for (char& c : path) {
        if (!isIdentifierCharacter(c)) {
            c = '_';
        }
    }
    const bool needsPrefix = (!path.empty() && path[0] >= '0' && path[0] <= '9') || isReservedWord(path);
    return needsPrefix ? "shader_" + path : path;
}

/// `path` with its control characters as '?', so that a line break cannot end the comment that names it.
std::string commentSafe(std::string path) {
    for (char& c : path) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            c = '?';
        }
    }
    return path;
}

}  // namespace

int GlShaderMgr::convertShaderFileToString(const char* inPath, const char* outPath, bool append) {
    std::string text;
    if (readRegularFile(inPath, text) != FileRead::Read) {
        std::cerr << "Unable to open input file";
        return -1;
    }
    if (text.find('\0') != kNone) {  // a std::string initialised from the literal would end there
        std::cerr << "Input file holds a NUL byte";
        return -1;
    }
    std::error_code absent;
    if (std::filesystem::equivalent(inPath, outPath, absent)) {
        std::cerr << "Input and output are the same file";
        return -1;
    }
    std::ofstream out(outPath, append ? std::ios::app : std::ios::trunc);
    if (!out) {
        std::cerr << "Unable to open output file";
        return -1;
    }

    out << "\n// ####### THIS STRING IS AUTOMATICALLY GENERATED FROM FILE: " << commentSafe(inPath)
        << " #######\n"
        << "std::string " << variableName(inPath) << "=\"\\\n";
    std::istringstream in(text);
    bool inComment = false;
    for (std::string line; std::getline(in, line);) {
        out << literal(withLineComments(line, inComment)) << "\\n\"\"\\\n";
    }
    out << "\"; // ### END OF SHADER STRING ###" << std::endl;
    return out ? 1 : -1;
}

}  // namespace velnor::cvprocess
