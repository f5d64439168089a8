// The screen regions of a part.

#include <algorithm>
#include <climits>
#include <cmath>

#include <opencv2/imgproc.hpp>

#include <velnor/modelprojection/Warp.h>

namespace velnor::modelprojection {

using core::State;
using core::cvdata::Pose;
using core::cvdata::ShapeAppearance;
using math::Vector2;
using math::Vector4;

namespace {

// Maps points in the frame of `part` to pixels, one result per point in the same order. The null
// Jacobian argument keeps warpPoint() from refreshing the cached derivatives. Camera and pose are
// checked per point inside warpPoint(), so an empty list checks neither.
std::vector<Vector2> project(const Warp& warp, Pose& pose, const std::vector<Vector4>& points, int cam,
                             int part) {
    std::vector<Vector2> pixels(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        warp.warpPoint(pose, points[i], pixels[i], nullptr, cam, part);
    }
    return pixels;
}

// Columns 0 and 1 of the box matrix hold two opposite corners and its rows are the axes, so
// corner(1, 0, z) is (box(0, 1), box(1, 0), z). A 2-D pose gets four corners at z = 0, and the
// third row is not read.
std::vector<Vector4> boxCorners(const Pose& pose, const models::ObjModel& model, int part) {
    const math::Matrix& box = model.mShapeAppearance->mPartBoxes[part];
    const auto corner = [&](int x, int y, double z) { return Vector4(box(0, x), box(1, y), z, 1.0); };
    if (pose.is2d()) {
        return {corner(0, 0, 0.0), corner(1, 0, 0.0), corner(0, 1, 0.0), corner(1, 1, 0.0)};
    }
    const double z0 = box(2, 0);
    const double z1 = box(2, 1);
    return {corner(0, 0, z0), corner(1, 0, z0), corner(0, 1, z0), corner(1, 1, z0),
            corner(0, 0, z1), corner(0, 1, z1), corner(1, 0, z1), corner(1, 1, z1)};
}

/// The interval that the pixels cover along one axis; empty and at 0 if there are none.
void extent(const std::vector<Vector2>& pixels, int axis, double& start, double& length) {
    // Seeded from the first pixel and not from 0, which would stretch the interval to the origin:
    // pixels at 120 and 150 give start 120 and length 30.
    start = pixels.empty() ? 0.0 : pixels.front()[axis];
    double end = start;
    for (const Vector2& pixel : pixels) {
        start = std::min(start, pixel[axis]);
        end = std::max(end, pixel[axis]);
    }
    length = end - start;
}

cv::RotatedRect smallestRectangle(const std::vector<Vector2>& pixels) {
    constexpr double kLimit = INT_MAX / 2;  // OpenCV subtracts the coordinates as ints
    std::vector<cv::Point> rounded;
    for (const Vector2& pixel : pixels) {
        // Written as a negated "less than" so that NaN is caught as well as infinity, which a
        // point at depth 0 can give. It must precede the conversion to int, which is undefined for
        // values out of range. One such pixel makes the whole result the zero rectangle.
        if (!(std::abs(pixel[0]) < kLimit && std::abs(pixel[1]) < kLimit)) {
            return {};
        }
        rounded.emplace_back(pixel.getCvPoint());
    }
    return cv::minAreaRect(rounded);
}

}  // namespace

// The limits are not clipped to the image, so x and y can be negative.
void Warp::getScreenBoundingLimits(const boost::shared_ptr<State>& state, const models::ObjModel& model,
                                   double& x, double& y, double& w, double& h, int cam, int part) {
    Pose& pose = *state->pose();
    const std::vector<Vector2> corners = project(*this, pose, boxCorners(pose, model, part), cam, part);
    extent(corners, 0, x, w);
    extent(corners, 1, y, h);
}

void Warp::getScreenRotatedBoundingLimits(const boost::shared_ptr<State>& state,
                                          const models::ObjModel& model, double& cx, double& cy,
                                          double& height, double& width, double& angle, int cam, int part) {
    Pose& pose = *state->pose();
    const cv::RotatedRect box =
        smallestRectangle(project(*this, pose, boxCorners(pose, model, part), cam, part));
    // If a corner could not be represented, all five outputs are 0.
    cx = box.center.x;
    cy = box.center.y;
    height = box.size.height;
    width = box.size.width;
    angle = box.angle;
}

void Warp::getScreenBoundingCircle(const boost::shared_ptr<State>& state, const models::ObjModel& model,
                                   double& cx, double& cy, double& r, int cam, int part) {
    Pose& pose = *state->pose();
    Vector2 centre;
    // Comes first because warpPoint() also checks the camera and the pose type, before the cached
    // transform is indexed below.
    warpPoint(pose, Vector4(0, 0, 0, 1), centre, nullptr, cam, part);
    cx = centre[0];
    cy = centre[1];

    double a, b, c, radius;
    model.mShapeAppearance->getShapeBoundingLimits(a, b, c, radius, part);
    if (pose.is2d()) {
        // Half the extents to either side of the part's origin. With a = 40, b = 20 and a pose
        // that scales by 2, the ends lie 40 and 20 pixels from the centre, so r is 40.
        const std::vector<Vector4> axisEnds = {
            {-a / 2, 0, 0, 1}, {a / 2, 0, 0, 1}, {0, -b / 2, 0, 1}, {0, b / 2, 0, 1}};
        r = 0.0;
        for (const Vector2& end : project(*this, pose, axisEnds, cam, part)) {
            r = std::max(r, std::hypot(end[0] - cx, end[1] - cy));
        }
    } else {
        int width, height;
        double focalLength;
        sensor(cam).projectionLayerSize(width, height, focalLength);
        // Element 14 of the column-major 4x4 transform is the z translation, the depth of the
        // part's origin. Radius 50, focal length 800 and depth 1000 give 40 pixels.
        r = radius * focalLength / (*pose.mCamT)[cam][part][14];
    }
}

void Warp::getScreenBoundingLimitsOfFace(const boost::shared_ptr<State>& state, const models::ObjModel& model,
                                         unsigned int face, double& x, double& y, double& w, double& h,
                                         int cam, int part) {
    requireCamera(cam);  // a face without edges projects nothing
    const ShapeAppearance& shape = *model.mShapeAppearance;
    // The index is unsigned, so a negative number passed by a caller arrives as a huge one and is
    // rejected here too.
    if (face >= shape.mFaces.size()) {
        throw ModelProjectionException("ERROR: Face id is too high!");
    }
    std::vector<Vector4> vertices;
    // Each edge adds only its start vertex. Without edges the list stays empty and extent() sets
    // all four outputs to 0.
    for (const ShapeAppearance::Edge* edge : shape.mFaces[face]->mFaceEdges) {
        vertices.push_back(edge->mStart->mPosition);
    }
    const std::vector<Vector2> corners = project(*this, *state->pose(), vertices, cam, part);
    extent(corners, 0, x, w);
    extent(corners, 1, y, h);
}

}  // namespace velnor::modelprojection
