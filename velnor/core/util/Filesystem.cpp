#include <boost/algorithm/string/predicate.hpp>
#include <boost/filesystem.hpp>

#include <velnor/core/Exception.h>
#include <velnor/core/util/Filesystem.h>

namespace velnor::core::util {

namespace fs = boost::filesystem;

namespace {

template <typename Visitor>
void forEachEntry(const std::string& dir, Visitor visit) {
    const fs::path path = fs::system_complete(dir);
    if (dir.empty() || !fs::exists(path)) {
        throw Exception("\nNot found: " + path.string());
    }
    if (!fs::is_directory(path)) {
        throw Exception("\n'" + dir + "' is a file, but must be a directory.");
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(path)) {
        const std::string name = entry.path().filename().string();
        try {
            visit(name, entry.status());
        } catch (const std::exception& error) {
            throw Exception(name + " " + error.what());
        }
    }
}

/// Why `path` must not be removed, or null. The root, spelt with any number of slashes, would take the whole
/// file system with it. A last component "." or "..", trailing slashes aside, names a directory that cannot
/// be removed itself, so removing it would only empty it, be it the working directory or a parent of it.
const char* refusalOf(const std::string& path) {
    const std::size_t end = path.find_last_not_of('/');
    if (end == std::string::npos) {
        return path.empty() ? nullptr : "refusing to remove the root '/'";
    }
    const std::size_t start = path.rfind('/', end) + 1;  // 0 without a slash
    const std::string last = path.substr(start, end + 1 - start);
    return last == "." || last == ".." ? "refusing to remove '.' or '..'" : nullptr;
}

}  // namespace

bool Filesystem::mkdir(const std::string& path) {
    return fs::create_directory(path);
}

bool Filesystem::rm(const std::string& path) {
    if (const char* refusal = refusalOf(path)) {
        throw Exception("Filesystem exception: rm(" + path + ") failed with " + refusal);
    }
    try {
        fs::remove_all(path);
    } catch (const std::exception& error) {
        throw Exception("Filesystem exception: rm(" + path + ") failed with " + error.what());
    }
    return true;
}

bool Filesystem::exists(const std::string& path) {
    return fs::exists(fs::system_complete(path));
}

bool Filesystem::mv(const std::string& from, const std::string& to) {
    try {
        if (fs::exists(fs::symlink_status(to))) {  // rename() would replace it without a word
            throw fs::filesystem_error("boost::filesystem::rename", from, to,
                                       make_error_code(boost::system::errc::file_exists));
        }
        fs::rename(from, to);
    } catch (const std::exception& error) {
        throw Exception("Filesystem exception: mv(" + from + ", " + to + ") failed with " + error.what());
    }
    return exists(to);
}

bool Filesystem::cp(const std::string& from, const std::string& to) {
    try {
        fs::copy_file(from, to);
    } catch (const std::exception&) {
        throw Exception("Filesystem exception: cp(" + from + ", " + to + ") failed. Does " + to +
                        " already exist?");
    }
    return exists(to);
}

void Filesystem::ls(const std::string& dir, std::vector<std::string>& files, std::vector<std::string>& dirs) {
    forEachEntry(dir, [&](const std::string& name, const fs::file_status& status) {
        (fs::is_directory(status) ? dirs : files).push_back(name);
    });
}

std::vector<std::string> Filesystem::ls(const std::string& dir, const std::string& suffix) {
    std::vector<std::string> names;
    forEachEntry(dir, [&](const std::string& name, const fs::file_status& status) {
        if (fs::is_regular_file(status) && boost::ends_with(name, suffix)) {
            names.push_back(name);
        }
    });
    return names;
}

}  // namespace velnor::core::util
