/*
 * Assignment copies the blob list by value, and the blob count is the list's size.
 */
#include <velnor/core/cvdata/features/Blobs.h>

namespace velnor::core::cvdata {

Blobs& Blobs::operator=(const Blobs& other) {
    if (this != &other) {
        mBlobs = other.mBlobs;
    }
    return *this;
}

int Blobs::dimension() const {
    return static_cast<int>(mBlobs.size());
}

}  // namespace velnor::core::cvdata
