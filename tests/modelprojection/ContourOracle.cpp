/*
 * Works out from the model geometry and a ray cast which edges of each target should be seen as
 * contour, then scores a set of samples against them. The constructor picks the feature edges of
 * every state and walks along each one, storing its visible stretches as pixels. judge() compares
 * one state's samples with those stretches, and longestGap() looks for stretches that no sample
 * covers. The stretches are fixed at construction, so a new oracle is needed once a target has
 * moved.
 */
#include "ContourOracle.h"

#include <algorithm>
#include <cmath>

#include <opencv2/core.hpp>

#include <velnor/math/Units.h>

namespace velnor::tests {

using core::cvdata::ShapeAppearance;
using math::Units;

namespace {

constexpr double kRidgeAngleDeg = 120.0;
constexpr double kValleyAngleDeg = 150.0;
constexpr double kNearPixels = 2.0;

cv::Vec3d xyz(const math::Vector4& v) {
    return cv::Vec3d(v.data());
}

// Averages the start points of the face's edges, so the face needs at least one edge.
cv::Vec3d centroid(const ShapeAppearance::Face& face) {
    cv::Vec3d sum;
    for (const auto* edge : face.mFaceEdges) {
        sum += xyz(edge->mStart->mPosition);
    }
    return sum / static_cast<double>(face.mFaceEdges.size());
}

// Takes unit normals that point outwards. Two neighbouring cube faces have normals 90 degrees
// apart, which gives a dihedral of 180 - 90 = 90 and so a crease. At 130 degrees a valley still
// counts but a ridge does not. The clamp keeps rounding from pushing the cosine past 1, where
// acos() returns NaN.
bool isCrease(const ShapeAppearance::Face& a, const ShapeAppearance::Face& b) {
    const double dihedralDeg =
        180.0 - Units::toDeg(std::acos(std::clamp(xyz(a.mNormal).dot(xyz(b.mNormal)), -1.0, 1.0)));
    // On a convex edge the neighbour's centre lies behind the plane of face a.
    const bool convex = (centroid(b) - centroid(a)).dot(xyz(a.mNormal)) < 0.0;
    return dihedralDeg < (convex ? kRidgeAngleDeg : kValleyAngleDeg);
}

bool isNearAny(const cv::Vec2d& pixel, const std::vector<cv::Vec2d>& others) {
    return std::any_of(others.begin(), others.end(), [&](const cv::Vec2d& other) {
        const double dx = other[0] - pixel[0];
        const double dy = other[1] - pixel[1];
        return dx * dx + dy * dy <= kNearPixels * kNearPixels;
    });
}

// A point is on the segment if going through it is no longer than going straight from start to
// end. The tolerance is tight: on an edge 100 long, a point beside the middle may be off by only
// about 0.00007.
bool liesOn(const ShapeAppearance::Edge& edge, const math::Vector4& point) {
    const cv::Vec3d p = xyz(point);
    const double detour = cv::norm(p - xyz(edge.mStart->mPosition)) + cv::norm(p - xyz(edge.mEnd->mPosition));
    return point[3] == 1.0 && detour <= cv::norm(xyz(edge.mDirection)) * (1.0 + 1e-12);
}

}  // namespace

// The first state decides for all whether depth counts, so there must be at least one state.
ContourOracle::ContourOracle(const examples::Stage& stage, int cam, int maxSamples)
    : mRays(stage.warp, cam, stage.states, stage.stateModels, true),
      mFlat(stage.states.front()->pose()->is2d()),
      mMaxSamples(maxSamples),
      mEdges(stage.states.size()) {
    // Has to come before the loop, because visibleStretches() clips against this size.
    stage.warp.sensor(cam).projectionLayerSize(mImageSize.width, mImageSize.height);
    for (int state = 0; state < static_cast<int>(mEdges.size()); ++state) {
        const ShapeAppearance& shape = *stage.stateModels[state]->mShapeAppearance;
        for (std::size_t index = 0; index < shape.mEdges.size(); ++index) {
            addIfFeature(state, shape, index);
        }
    }
}

void ContourOracle::addIfFeature(int state, const ShapeAppearance& shape, std::size_t index) {
    const ShapeAppearance::Edge& edge = *shape.mEdges[index];
    const cv::Vec3d start = mRays.toCamera(state, edge.mPart, edge.mStart->mPosition);
    const auto& faces = shape.mEdgeFaces[index];
    // An edge with a single face is a border and counts from every direction, whatever its
    // mNonFeature flag says.
    bool required = faces.size() == 1;
    if (!required) {
        const ShapeAppearance::Face& a = *shape.mFaces[faces[0].first];
        const ShapeAppearance::Face& b = *shape.mFaces[faces[1].first];
        const cv::Vec3d view = cv::normalize(mRays.viewDirection(start));
        const double facingA = mRays.toCamera(state, edge.mPart, a.mNormal).dot(view);
        const double facingB = mRays.toCamera(state, edge.mPart, b.mNormal).dot(view);
        // So close to edge-on, rounding can flip the sign of a facing value. Such an edge is kept
        // but not required: samples on it are accepted, and their absence is no gap.
        const bool edgeOn = std::min(std::abs(facingA), std::abs(facingB)) < 1e-5;
        // Opposite signs mean that one face is turned to the camera and the other away, as in 0.3
        // * -0.2 < 0, which makes the edge a silhouette.
        required = isCrease(a, b) || (facingA * facingB < 0.0 && !edgeOn);
        if (edge.mNonFeature || !(required || edgeOn)) {
            return;
        }
    }
    mEdges[state].push_back(
        {&edge, required, visibleStretches(start, mRays.toCamera(state, edge.mPart, edge.mEnd->mPosition))});
}

std::vector<std::vector<cv::Vec2d>> ContourOracle::visibleStretches(const cv::Vec3d& start,
                                                                    const cv::Vec3d& end) const {
    const bool inFront = mFlat || (start[2] > 0.0 && end[2] > 0.0);
    const double pixels = inFront ? cv::norm(mRays.toPixel(end) - mRays.toPixel(start)) : HUGE_VAL;
    // Takes about two steps per pixel, so 100 pixels give 201 steps. An edge that reaches behind
    // the camera has no usable pixel length and gets the maximum of 20001. The limit is applied
    // before the cast, since infinity does not fit an int, and the added 1 keeps the division by
    // steps valid.
    const int steps = static_cast<int>(std::min(2.0 * pixels, 20000.0)) + 1;

    std::vector<std::vector<cv::Vec2d>> stretches;
    bool wasVisible = false;
    for (int i = 0; i <= steps; ++i) {
        const cv::Vec3d point = start + (end - start) * (static_cast<double>(i) / steps);
        const cv::Vec2d pixel = mRays.toPixel(point);
        bool visible = (mFlat || point[2] > 0.0) && cv::Rect2d({}, mImageSize).contains(pixel);
        if (visible) {
            const auto hit = mRays.at(pixel[0], pixel[1]);
            // The ray also hits the faces that meet at this edge, at the same depth but for
            // rounding. The tolerance, 0.00005 at a distance of 500, keeps them from hiding their
            // own edge.
            visible = !hit || hit->depth >= point[2] - 1e-7 * cv::norm(point);
        }
        // A stretch is opened only together with its first pixel, so none is ever empty and
        // front() and back() can be used freely.
        if (visible) {
            (wasVisible ? stretches.back() : stretches.emplace_back()).push_back(pixel);
        }
        wasVisible = visible;
    }
    return stretches;
}

ContourOracle::Verdict ContourOracle::judge(
    int state, const modelprojection::VisibilityCheck::SampleLists& lists) const {
    Verdict verdict;
    std::vector<cv::Vec2d> visible;
    for (const Edge& edge : mEdges[state]) {
        for (const auto& stretch : edge.stretches) {
            visible.insert(visible.end(), stretch.begin(), stretch.end());
            verdict.visibleLength += cv::norm(stretch.back() - stretch.front());
        }
    }

    for (const auto& record : lists[state]->mEdges) {
        // Compares coordinates exactly and in order, so a record matches only with the same part,
        // start and end as the model's edge.
        const auto known = std::find_if(mEdges[state].begin(), mEdges[state].end(), [&](const Edge& e) {
            return e.edge->mPart == record.link && xyz(e.edge->mStart->mPosition) == xyz(record.start) &&
                   xyz(e.edge->mEnd->mPosition) == xyz(record.end);
        });
        for (const auto* point : record.points) {
            const cv::Vec3d inCamera = mRays.toCamera(state, point->link, point->modelPoint);
            const cv::Vec2d pixel = mRays.toPixel(inCamera);
            ++verdict.samples;
            // The test for a missing edge comes first and guards the dereference after it. A
            // sample adds at most 1, however many of the conditions it fails.
            verdict.offEdge += known == mEdges[state].end() || !liesOn(*known->edge, point->modelPoint) ||
                               cv::norm(pixel - cv::Vec2d(point->screenPoint.data())) > 1e-6;
            verdict.hidden += !isNearAny(pixel, visible);

            const cv::Vec3d along = mRays.toCamera(state, record.link, record.end) -
                                    mRays.toCamera(state, record.link, record.start);
            // The tangent comes from projecting a second point, a ten-thousandth of the edge
            // further on.
            const cv::Vec2d tangent = cv::normalize(mRays.toPixel(inCamera + 1e-4 * along) - pixel);
            const cv::Vec2d normal(record.normal.data());
            // The cross product of two unit vectors is the sine of their angle, so its acos() is
            // the deviation from the perpendicular. A normal at 60 degrees to the tangent gives
            // 0.866 and an error of 30 degrees.
            const double errorDeg = Units::toDeg(
                std::acos(std::min(std::abs(tangent[0] * normal[1] - tangent[1] * normal[0]), 1.0)));
            verdict.worstNormalDeg = std::max(verdict.worstNormalDeg, errorDeg);
        }
    }

    // Where two edges fall on the same pixels, the image can show only one of them, so any sample counts.
    std::vector<cv::Vec2d> samples;
    for (const auto& list : lists) {
        for (const auto& record : list->mEdges) {
            for (const auto* point : record.points) {
                samples.emplace_back(point->screenPoint.data());
            }
        }
    }
    verdict.longestGap = longestGap(state, samples, verdict.visibleLength);
    return verdict;
}

double ContourOracle::longestGap(int state, const std::vector<cv::Vec2d>& samples,
                                 double visibleLength) const {
    // A contour of 500 pixels with 200 samples has a spacing of 2.5. One of 100 pixels would have
    // 0.5, which is raised to 1.2.
    const double spacing = std::max(visibleLength / mMaxSamples, 1.2);
    double longest = 0.0;
    for (const Edge& edge : mEdges[state]) {
        for (const auto& stretch : edge.stretches) {
            cv::Vec2d lastCovered = stretch.front();
            for (const cv::Vec2d& pixel : stretch) {
                // Pixels of an edge that is not required count as covered, so its gap stays 0.
                // Otherwise the gap grows from the last pixel near a sample: samples 10 pixels
                // apart leave almost 6 uncovered, a little under 5 spacings of 1.2.
                if (!edge.required || isNearAny(pixel, samples)) {
                    lastCovered = pixel;
                }
                longest = std::max(longest, cv::norm(pixel - lastCovered) / spacing);
            }
        }
    }
    return longest;
}

}  // namespace velnor::tests
