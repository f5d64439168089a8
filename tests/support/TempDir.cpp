/*
 * Gives a test its own working directory for the life of an object, with helpers that write and
 * read files as raw bytes.
 */
#include "support/TempDir.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace velnor::tests {

namespace fs = std::filesystem;

TempDir::TempDir() : mPrevious(fs::current_path()) {
    std::string pattern = fs::temp_directory_path() / "velnor-XXXXXX";
    // mkdtemp overwrites the X's in place, so `pattern` then holds the real name.
    if (!mkdtemp(pattern.data())) {
        throw std::runtime_error("cannot create " + pattern);
    }
    mPath = pattern;
    fs::current_path(mPath);
}

TempDir::~TempDir() {
    std::error_code ignored;
    // Leaves the folder before deleting it.
    fs::current_path(mPrevious, ignored);
    fs::remove_all(mPath, ignored);
}

void writeFile(const fs::path& path, const std::string& content) {
    // A bare "a.txt" has no parent path until it is made absolute.
    fs::create_directories(fs::absolute(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

std::string readFile(const fs::path& path) {
    std::ostringstream content;
    content << std::ifstream(path, std::ios::binary).rdbuf();
    return content.str();
}

}  // namespace velnor::tests
