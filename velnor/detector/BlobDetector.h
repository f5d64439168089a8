#pragma once

#include <vector>

#include <velnor/core/util/ParameterContainer.h>
#include <velnor/cvprocess/Moments.h>
#include <velnor/detector/DetectorException.h>
#include <velnor/modelprojection/Warp.h>
#include <velnor/platform/detectorbase/Detector.h>

namespace velnor::detector {

/// Makes a target of every blob of a mask that no tracked target covers. Needs no OpenGL context.
///
/// The targets belong to the last model of the list, whose pose class must have a position, two scale
/// exponents and a rotation, as Pose2d has. The model's x and y extents are scaled to the axes of the ellipse
/// that has the blob's moments: an elliptic model fits an elliptic blob, and a rectangular model comes out
/// 15% larger than a rectangular blob.
///
/// Positions are measured from the mask's centre, so a target lies on its blob only in a camera whose
/// principal point is there.
class BlobDetector : public Detector, public core::util::ParameterContainer {
public:
    enum Parameter : unsigned int {
        MAX_NOF_BLOBS = ONLINE,  ///< int, -1: the most blobs of one call; negative for no limit
        MIN_BLOB_AREA            ///< double, -1: a blob's area, in square pixels, must be above this
    };

    /// `warp` is not owned. `cameraIndex` has no effect: tracked targets are always seen through camera 0.
    BlobDetector(modelprojection::Warp* warp, int cameraIndex, models::ModelList& models);

    void init() override { clearParameterStatus(); }

    /// Finds the blobs and reports them on the standard output. A blob with an axis of length 0 is counted
    /// and drawn, but gives no target. Throws DetectorException if a target is due and there is no model, or
    /// the model has no extent along x or y.
    ///
    /// @param image       one 8-bit channel, 0 for the background; it is not changed
    /// @param targets     those already tracked, whose screen boxes are ignored; Warp::warpUpdate() has run
    /// @param newTargets  the new targets are appended; they still need Warp::warpUpdate()
    /// @param debugImage  null, or a blue-green-red image that receives each blob's centre and ellipse
    /// @param blobRects   null, or a list to which the blobs' bounding boxes are appended; only with a debug
    ///                    image
    void detect(const core::cvdata::Image& image, const models::TargetList& targets,
                models::TargetList& newTargets, core::cvdata::Image* debugImage,
                std::vector<CvRect>* blobRects);

private:
    modelprojection::Warp* mWarp;
    cvprocess::Moments mMoments;
};

}  // namespace velnor::detector
