#pragma once

#include <string>

namespace velnor::core::util {

/// Finds an application's data directory, which holds a file DATA_DIR_ID.txt, and files in it.
class Resources {
public:
    /// Looks for data/ below $VELNORDATADIR, then below the working directory and its four parents, then
    /// below $VELNOR, and reports on the standard error stream. A candidate that cannot be examined (a
    /// symbolic-link loop, no permission) is passed over like one that does not exist.
    ///
    /// @param dataDir      if not empty, taken as it is in place of the search
    /// @param specificDir  the application's own folder, entered if it exists in tutorials/ of the directory
    ///                     found or directly in it
    Resources(std::string dataDir, const std::string& specificDir);

    /// Empty if nothing was found.
    std::string getDataDirPath() const { return mDataDirPath; }

    /// `fileName` if it exists, else that file in the data directory, else the empty string.
    std::string findFile(const std::string& fileName) const;

private:
    std::string mDataDirPath;
};

}  // namespace velnor::core::util
