// Turns a shader file into C++ source.

#include <fstream>
#include <iostream>

#include <boost/algorithm/string/replace.hpp>

#include <velnor/cvprocess/gpuStdShaders/GlShaderMgr.h>

namespace velnor::cvprocess {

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

/// One line with its share of a block comment turned into a line comment.
std::string withLineComments(std::string line, bool& inComment) {
    std::string result;
    if (inComment) {
        const std::size_t close = line.find("*/");
        if (close == kNone) {
            return "// " + line;
        }
        const std::string comment = line.substr(0, close);
        result = (isBlank(comment) ? "" : "// ") + comment + "\\n\\\n";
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

}  // namespace

int GlShaderMgr::convertShaderFileToString(const char* inPath, const char* outPath, bool append) {
    std::ifstream in(inPath);
    if (!in) {
        std::cerr << "Unable to open input file";
        return -1;
    }
    std::ofstream out(outPath, append ? std::ios::app : std::ios::trunc);
    if (!out) {
        std::cerr << "Unable to open output file";
        return -1;
    }

    out << "\n// ####### THIS STRING IS AUTOMATICALLY GENERATED FROM FILE: " << inPath << " #######\n"
        << "std::string " << boost::replace_first_copy(std::string(inPath), ".", "_") << "=\"\\\n";
    bool inComment = false;
    for (std::string line; std::getline(in, line);) {
        out << boost::replace_all_copy(withLineComments(line, inComment), "\"", "\\\"") << "\\n\"\"\\\n";
    }
    out << "\"; // ### END OF SHADER STRING ###" << std::endl;
    return out && !in.bad() ? 1 : -1;
}

}  // namespace velnor::cvprocess
