#pragma once

#include <vector>

#include <velnor/modelprojection/VisibilityCheck.h>

#include "common/Context.h"
#include "support/RayCast.h"

namespace velnor::tests {

/// The visible contours of a stage's targets, found by ray casting, and how well samples match them.
class ContourOracle {
public:
    /// How one target's samples compare with its true contour. Lengths are in pixels.
    struct Verdict {
        int samples = 0;
        int offEdge = 0;  ///< not on their record's edge, or that is no edge of the right kind
        int hidden = 0;   ///< more than 2 pixels from every visible stretch
        double visibleLength = 0.0;
        double longestGap = 0.0;      ///< the longest visible stretch without a sample, in sample spacings
        double worstNormalDeg = 0.0;  ///< from the perpendicular
    };

    ContourOracle(const examples::Stage& stage, int cam, int maxSamples);

    Verdict judge(int state, const modelprojection::VisibilityCheck::SampleLists& lists) const;

private:
    struct Edge {
        const core::cvdata::ShapeAppearance::Edge* edge;
        bool required;  ///< false where a face is seen too nearly edge-on to tell
        std::vector<std::vector<cv::Vec2d>> stretches;  ///< the visible ones, as closely spaced pixels
    };

    void addIfFeature(int state, const core::cvdata::ShapeAppearance& shape, std::size_t index);
    std::vector<std::vector<cv::Vec2d>> visibleStretches(const cv::Vec3d& start, const cv::Vec3d& end) const;
    double longestGap(int state, const std::vector<cv::Vec2d>& samples, double visibleLength) const;

    RayCast mRays;
    bool mFlat;
    int mMaxSamples;
    cv::Size mImageSize;
    std::vector<std::vector<Edge>> mEdges;  ///< [state]
};

}  // namespace velnor::tests
