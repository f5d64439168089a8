/*
 * Reads a file through POSIX calls and decides from the open descriptor, not from the path,
 * whether its content may be read. The text is complete only if the result is Read: after
 * NotReadable it may hold what came before an error, and after NotOpened it keeps its old content.
 */
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <velnor/core/util/detail/RegularFile.h>

namespace velnor::core::util::detail {

namespace {

bool readToEnd(int file, std::string& text) {
    char block[4096];
    while (true) {
        const ssize_t count = ::read(file, block, sizeof block);
        if (count > 0) {
            text.append(block, static_cast<std::size_t>(count));
        } else if (count == 0) {
            // Only a count of 0 means the end; after a short block the loop goes on, and a read
            // interrupted by a signal is repeated.
            return true;
        } else if (errno != EINTR) {
            return false;
        }
    }
}

}  // namespace

FileRead readRegularFile(const char* path, std::string& text) {
    // O_NONBLOCK lets a FIFO open without a writer; a regular file reads as it would without it.
    const int file = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (file < 0) {
        return FileRead::NotOpened;
    }
    struct stat status = {};
    text.clear();
    // The order counts: && stops before the first read if the descriptor is no regular file.
    const bool read = ::fstat(file, &status) == 0 && S_ISREG(status.st_mode) && readToEnd(file, text);
    ::close(file);
    return read ? FileRead::Read : FileRead::NotReadable;
}

}  // namespace velnor::core::util::detail
