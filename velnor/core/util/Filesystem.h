#pragma once

#include <string>
#include <vector>

namespace velnor::core::util {

/// File-system operations on path strings.
///
/// rm(), mv(), cp() and ls() report failures as core::Exception. mkdir(), exists() and the opening of a
/// directory in ls() let boost::filesystem::filesystem_error pass.
class Filesystem {
public:
    /// Creates one directory; false if it was already there.
    static bool mkdir(const std::string& path);
    /// Removes a file, or a directory with all it holds. A path that does not exist is no failure; the root
    /// and a path whose last component is "." or ".." are refused before anything is removed.
    static bool rm(const std::string& path);
    static bool exists(const std::string& path);
    /// Renames; throws if `to` exists.
    static bool mv(const std::string& from, const std::string& to);
    /// Copies a file; throws if `to` exists.
    static bool cp(const std::string& from, const std::string& to);

    /// Appends the names of the directories in `dir` to `dirs` and all other names to `files`, unsorted.
    static void ls(const std::string& dir, std::vector<std::string>& files, std::vector<std::string>& dirs);
    /// The names of the regular files in `dir` that end with `suffix`, unsorted.
    static std::vector<std::string> ls(const std::string& dir, const std::string& suffix);
};

}  // namespace velnor::core::util
