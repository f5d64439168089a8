/*
 * Casts rays on the CPU through posed polygon models. The constructor brings the corners of each
 * face into the camera's frame and stores them with a normal and a box in the image; at() then
 * tests a ray against that list and keeps the nearest hit. The rays of at() invert toPixel() in
 * both projections, which the boxes rely on.
 */
#include "support/RayCast.h"

#include <algorithm>

#include <opencv2/core.hpp>

namespace velnor::tests {

namespace {

bool encloses(const std::vector<cv::Vec3d>& corners, const cv::Vec3d& normal, const cv::Vec3d& point) {
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const cv::Vec3d side = corners[(i + 1) % corners.size()] - corners[i];
        // The corners must run round a convex polygon in the sense that gave its normal, and the
        // point must lie in its plane. A point on an edge gives 0 and counts as inside.
        if (side.cross(point - corners[i]).dot(normal) < 0.0) {
            return false;
        }
    }
    return true;
}

}  // namespace

// models[i] belongs to states[i], and the first state's pose alone decides the projection for all
// of them.
RayCast::RayCast(const modelprojection::Warp& warp, int cam, const core::StateList& states,
                 const models::ModelList& models, bool frontFacesOnly)
    : mOrthographic(!states.empty() && states.front()->pose()->is2d()),
      mFrontFacesOnly(frontFacesOnly),
      mK(warp.sensor(cam).k_3x4().data()),
      mCameraFromPart(states.size()) {
    const cv::Matx44d cameraFromWorld(warp.sensor(cam).sensorPosition().data());
    for (int state = 0; state < static_cast<int>(states.size()); ++state) {
        const core::cvdata::ShapeAppearance& shape = *models[state]->mShapeAppearance;
        for (int part = 0; part < shape.mPartCount; ++part) {
            math::Transform worldFromPart;
            states[state]->pose()->getTransform(worldFromPart, part);
            mCameraFromPart[state].push_back(cameraFromWorld * cv::Matx44d(worldFromPart.data()));
        }
        for (int face = 0; face < static_cast<int>(shape.mFaces.size()); ++face) {
            addFace(state, face, *shape.mFaces[face]);
        }
    }
}

void RayCast::addFace(int state, int index, const core::cvdata::ShapeAppearance::Face& face) {
    constexpr double kEverywhere = 1e12;
    Polygon polygon{state, index, face.mPart, {}, {}, {}};
    cv::Point2d low(kEverywhere, kEverywhere);
    cv::Point2d high = -low;
    for (const auto* edge : face.mFaceEdges) {
        const cv::Vec3d corner =
            polygon.corners.emplace_back(toCamera(state, face.mPart, edge->mStart->mPosition));
        const bool projects = mOrthographic || corner[2] > 0.0;
        const cv::Vec2d pixel = projects ? toPixel(corner) : cv::Vec2d();
        // In perspective, a corner at or behind the camera has no pixel, so the box is opened to
        // 1e12 and no longer excludes rays that may meet the face.
        const double reach = projects ? 1e-6 : kEverywhere;
        low = {std::min(low.x, pixel[0] - reach), std::min(low.y, pixel[1] - reach)};
        high = {std::max(high.x, pixel[0] + reach), std::max(high.y, pixel[1] + reach)};
    }
    const std::vector<cv::Vec3d>& corners = polygon.corners;
    for (std::size_t i = 2; i < corners.size(); ++i) {
        // The fan from corner 0 adds up to twice the polygon's area vector, so collinear corners
        // add nothing and do not spoil the direction.
        polygon.normal += (corners[i - 1] - corners[0]).cross(corners[i] - corners[0]);
    }
    polygon.screenBox = {low, high};
    mPolygons.push_back(polygon);
}

std::optional<RayCast::Hit> RayCast::at(double u, double v) const {
    const cv::Vec3d offset(u - mK(0, 2), v - mK(1, 2), 0.0);
    const cv::Vec3d origin = mOrthographic ? offset : cv::Vec3d();
    // With z = 1, the factor along the ray is the depth itself. For a focal length of 500 and a
    // centre of 320, u = 420 gives x = 0.2, and at depth 10 the point x = 2 projects back to 420.
    const cv::Vec3d direction =
        mOrthographic ? cv::Vec3d(0, 0, 1) : cv::Vec3d(offset[0] / mK(0, 0), offset[1] / mK(1, 1), 1.0);

    std::optional<Hit> nearest;
    for (const Polygon& polygon : mPolygons) {
        if (!polygon.screenBox.contains({u, v})) {
            continue;
        }
        const double approach = polygon.normal.dot(direction);
        // A face seen edge-on gives 0, which would be the divisor below; a positive product means
        // that the normal points away from the viewer.
        if (approach == 0.0 || (mFrontFacesOnly && approach > 0.0)) {
            continue;
        }
        const double depth = polygon.normal.dot(polygon.corners[0] - origin) / approach;
        const cv::Vec3d point = origin + depth * direction;
        // Orthographic depths may be negative. Of faces at equal depth, the one added first stays.
        if ((mOrthographic || depth > 0.0) && (!nearest || depth < nearest->depth) &&
            encloses(polygon.corners, polygon.normal, point)) {
            const cv::Vec4d inPart = mCameraFromPart[polygon.state][polygon.part].inv() *
                                     cv::Vec4d(point[0], point[1], point[2], 1.0);
            nearest = Hit{polygon.state, polygon.face, polygon.part, depth, cv::Vec3d(inPart.val)};
        }
    }
    return nearest;
}

cv::Vec3d RayCast::toCamera(int state, int part, const math::Vector4& inPart) const {
    return cv::Vec3d((mCameraFromPart[state][part] * cv::Vec4d(inPart.data())).val);
}

cv::Vec2d RayCast::toPixel(const cv::Vec3d& inCamera) const {
    const cv::Vec2d offset = mOrthographic
                                 ? cv::Vec2d(inCamera[0], inCamera[1])
                                 : cv::Vec2d(mK(0, 0) * inCamera[0], mK(1, 1) * inCamera[1]) / inCamera[2];
    return offset + cv::Vec2d(mK(0, 2), mK(1, 2));
}

cv::Vec3d RayCast::viewDirection(const cv::Vec3d& inCamera) const {
    return mOrthographic ? cv::Vec3d(0, 0, 1) : inCamera / inCamera[2];
}

}  // namespace velnor::tests
