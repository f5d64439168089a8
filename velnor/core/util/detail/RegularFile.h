#pragma once

#include <string>

namespace velnor::core::util::detail {

enum class FileRead {
    Read,
    NotOpened,    ///< absent, or not permitted
    NotReadable,  ///< opened, but no regular file (a directory, a FIFO, a device), or reading failed
};

/// Reads the whole of a regular file into `text`.
///
/// The file is opened without blocking and judged by what was opened, before a byte is read, so that a FIFO
/// cannot wait for a writer nor a device such as /dev/zero stream without end.
FileRead readRegularFile(const char* path, std::string& text);

}  // namespace velnor::core::util::detail
