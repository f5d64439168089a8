#include <cstdlib>
#include <iostream>
#include <utility>

#include <velnor/core/util/Filesystem.h>
#include <velnor/core/util/Resources.h>

namespace velnor::core::util {

namespace {

std::string searchDataDir() {
    const char* const parents[] = {
        std::getenv("VELNORDATADIR"), ".", "..", "../..", "../../..", "../../../..", std::getenv("VELNOR")};
    for (const char* parent : parents) {
        if (!parent) {
            continue;
        }
        std::string candidate = std::string(parent) + "/data/";
        if (Filesystem::exists(candidate + "DATA_DIR_ID.txt")) {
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

    for (const std::string& path : {mDataDirPath + "tutorials/" + specificDir, mDataDirPath + specificDir}) {
        if (Filesystem::exists(path)) {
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
    return !mDataDirPath.empty() && Filesystem::exists(inDataDir) ? inDataDir : std::string();
}

}  // namespace velnor::core::util
