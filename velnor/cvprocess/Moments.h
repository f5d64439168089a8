#pragma once

#include <memory>

#include <velnor/core/cvdata/Image.h>
#include <velnor/core/cvdata/features/Blobs.h>

namespace velnor::cvprocess {

/// Finds the blobs of a mask and the ellipses that have their moments.
class Moments {
public:
    Moments();

    /// Makes one blob of every outer contour, in the order in which a scan from the top row meets them.
    ///
    /// A contour runs through the centres of the boundary pixels and encloses its holes, so a square of
    /// 10 x 10 pixels has the area 81. The outermost rows and columns of the mask count as background. A
    /// blob without area, such as a single pixel or a thin line, has the centre of its bounding box and axes
    /// of length 0.
    ///
    /// @param inputImage  one 8-bit channel, 0 for the background; it is not changed
    /// @param blobs       receives the blobs, in place of its content
    /// @param maxBlobs    the most blobs to keep; negative for no limit
    /// @param minArea     a blob's area, in square pixels, must be above this
    /// @return the number of blobs
    int findBlobs(const core::cvdata::Image& inputImage, core::cvdata::Blobs& blobs, int maxBlobs,
                  double minArea);

private:
    struct StorageDeleter {
        void operator()(CvMemStorage* storage) const;
    };

    std::unique_ptr<CvMemStorage, StorageDeleter> mStorage;  ///< holds the contour being measured
    core::cvdata::Image mWorkImage;                          ///< the scan overwrites what it scans
};

}  // namespace velnor::cvprocess
