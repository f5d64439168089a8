/*
 * Settles once, in the constructor, which directory an application's data comes from, and later
 * resolves file names against it. A given directory is taken unchecked; otherwise the first parent
 * whose data folder holds the marker file wins, and the application's own folder then replaces it
 * if there is one. A failed search is reported but does not throw, so the stored path may stay
 * empty.
 */
#include <cstdlib>
#include <iostream>
#include <utility>

#include <boost/filesystem/exception.hpp>

#include <velnor/core/util/Filesystem.h>
#include <velnor/core/util/Resources.h>

namespace velnor::core::util {

namespace {

/// Whether `path` exists. One that cannot be examined (a symbolic-link loop, a folder without permission)
/// counts as absent, so that a single such candidate does not stop the search.
bool isThere(const std::string& path) {
    try {
        return Filesystem::exists(path);
    } catch (const boost::filesystem::filesystem_error&) {
        return false;
    }
}

std::string searchDataDir() {
    const char* const parents[] = {
        std::getenv("VELNORDATADIR"), ".", "..", "../..", "../../..", "../../../..", std::getenv("VELNOR")};
    // The order is the priority: a marker below VELNORDATADIR hides one below the working
    // directory.
    for (const char* parent : parents) {
        // getenv() gives null for a variable that is not set, and a string cannot be built from
        // null.
        if (!parent) {
            continue;
        }
        std::string candidate = std::string(parent) + "/data/";
        if (isThere(candidate + "DATA_DIR_ID.txt")) {
            return candidate;
        }
    }
    return {};
}

}  // namespace

Resources::Resources(std::string dataDir, const std::string& specificDir) : mDataDirPath(std::move(dataDir)) {
    std::cerr << "Searching for data dir..." << std::endl;
    if (!mDataDirPath.empty()) {
        std::cerr << "Using given default data dir location:" << mDataDirPath << std::endl;
        return;
    }

    mDataDirPath = searchDataDir();
    if (mDataDirPath.empty()) {
        std::cerr << "Data directory not found!" << std::endl;
        return;
    }
    std::cerr << "Data directory found at: " << mDataDirPath << std::endl;

    // With "demo" and ../data/ found, ../data/tutorials/demo is tried before ../data/demo. A path
    // entered here does not get the trailing slash that the directory found has, so findFile() has
    // to add one.
    for (const std::string& path : {mDataDirPath + "tutorials/" + specificDir, mDataDirPath + specificDir}) {
        if (isThere(path)) {
            std::cerr << "Found " << specificDir << " specific data directory at : " << path << std::endl;
            mDataDirPath = path;
            return;
        }
    }
}

std::string Resources::findFile(const std::string& fileName) const {
    if (Filesystem::exists(fileName)) {
        return fileName;
    }
    const std::string inDataDir = mDataDirPath + "/" + fileName;
    // Without the test for an empty path, a name such as a.txt would be looked up as /a.txt, in
    // the root directory.
    return !mDataDirPath.empty() && Filesystem::exists(inDataDir) ? inDataDir : std::string();
}

}  // namespace velnor::core::util
