#pragma once

#include <filesystem>
#include <string>

namespace velnor::tests {

/// An empty folder that is the working directory for a scope, and is removed afterwards.
class TempDir {
public:
    TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir();

    std::string path() const { return mPath; }

private:
    std::filesystem::path mPrevious;
    std::filesystem::path mPath;
};

/// Writes a file, and creates the folders that lead to it.
void writeFile(const std::filesystem::path& path, const std::string& content = "");
std::string readFile(const std::filesystem::path& path);

}  // namespace velnor::tests
