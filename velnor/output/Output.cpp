/*
 * Draws tracking results and labels into images: model edges or contour samples, a cross-hair, a
 * set of axes, text and a painted mask. Model points go through the warp, or for the axes through
 * the pose and the sensor, to a screen position, which is then turned into a Pixel. A Pixel can be
 * empty, and the code here tests it before it takes the point out. The shapes themselves are drawn
 * by the helpers in detail.
 */
#include <cmath>

#include <opencv2/imgproc.hpp>

#include <velnor/core/Exception.h>
#include <velnor/core/cvdata/features/VisContourSamplePts.h>
#include <velnor/output/Output.h>
#include <velnor/output/detail/Pixel.h>

namespace velnor::output {

using core::cvdata::CvData;
using core::cvdata::Pose;
using core::cvdata::ShapeAppearance;
using core::cvdata::VisContourSamplePts;
using detail::drawCircle;
using detail::drawLine;
using detail::drawRectangle;
using detail::drawText;
using detail::nearestPixel;
using detail::Pixel;
using detail::truncatedPixel;
using math::Vector2;
using math::Vector4;
using modelprojection::Warp;

namespace {

constexpr int kFont = cv::FONT_HERSHEY_PLAIN;

/// The pixels of an image that the caller passed by pointer.
cv::Mat pixelsOf(core::cvdata::Image* image) {
    if (!image) {
        throw core::Exception("ERROR: No image has been given to draw on!");
    }
    return image->mat();
}

Vector2 project(const Warp& warp, Pose& pose, const Vector4& point, int cam, int part) {
    Vector2 screenPoint;
    // The part matters because each part of a pose has a transform of its own; callers pass the
    // part that the point belongs to.
    warp.warpPoint(pose, point, screenPoint, nullptr, cam, part);
    return screenPoint;
}

void drawShape(const cv::Mat& image, const ShapeAppearance& shape, const Warp& warp, Pose& pose,
               int thickness, const cv::Scalar& colour, bool edges, int cam) {
    const cv::Scalar grey(128, 128, 128);
    for (const ShapeAppearance::Edge* edge : shape.mEdges) {
        // In vertex mode only the start of each edge gets a dot, and `thickness` is not used. A
        // vertex where several edges start is drawn several times, and one that is only ever an
        // end is not drawn.
        const Pixel start = nearestPixel(project(warp, pose, edge->mStart->mPosition, cam, edge->mPart));
        if (edges) {
            const Pixel end = nearestPixel(project(warp, pose, edge->mEnd->mPosition, cam, edge->mPart));
            drawLine(image, start, end, edge->mNonFeature ? grey : colour, thickness);
        } else {
            drawCircle(image, start, 2, colour, cv::FILLED);
        }
    }
}

void drawSamples(const cv::Mat& image, const VisContourSamplePts& samples, int radius,
                 const cv::Scalar& colour, bool normals) {
    constexpr double kNormalReach = 8.0;
    for (const VisContourSamplePts::Edge& edge : samples.mEdges) {
        // All points of an edge share its normal. For a unit normal the line reaches 8 pixels to
        // both sides: a point at (100, 50) with normal (0, 1) gets a line from (100, 58) to (100,
        // 42).
        const double dx = kNormalReach * edge.normal[0];
        const double dy = kNormalReach * edge.normal[1];
        for (const VisContourSamplePts::CPOINT* point : edge.points) {
            const Vector2& p = point->screenPoint;
            drawCircle(image, nearestPixel(p), radius, colour, cv::FILLED);
            if (normals) {
                drawLine(image, nearestPixel({p[0] + dx, p[1] + dy}), nearestPixel({p[0] - dx, p[1] - dy}),
                         colour, 1);
            }
        }
    }
}

}  // namespace

void Output::drawPose(Image& img, CvData& features, Warp& warp, Pose& pose, int thickness, CvScalar colour,
                      bool normals, bool edges, int cam) {
    // The type tag makes the casts valid; features of another type draw nothing. `thickness` is a
    // line width for a shape but the dot radius for samples. Samples already hold screen points,
    // so the warp, the pose and the camera play no part in their case.
    if (features.type() == CvData::SHAPE_APPEARANCE) {
        drawShape(img.mat(), static_cast<ShapeAppearance&>(features), warp, pose, thickness, colour, edges,
                  cam);
    } else if (features.type() == CvData::VIS_CONTOUR_SAMPLE_PTS) {
        drawSamples(img.mat(), static_cast<VisContourSamplePts&>(features), thickness, colour, normals);
    }
}

void Output::drawPose(const models::Target& target, Image& img, Warp& warp, int thickness, CvScalar colour,
                      bool normals, bool edges, int cam) {
    // This copy of the pointer keeps the state, and with it the pose passed on by reference, alive
    // until drawing is done.
    const boost::shared_ptr<core::State> estimate = target.mEstimate;
    drawPose(img, *target.mObjModel->mShapeAppearance, warp, *estimate->pose(), thickness, colour, normals,
             edges, cam);
}

void Output::drawCrossHair(Image& img, Warp& warp, Pose& pose, int thickness, CvScalar colour, int cam) {
    // Marks where the origin of part 0 appears. For a centre at (320, 240) the arms run from (315,
    // 240) to (325, 240) and from (320, 235) to (320, 245).
    if (const Pixel centre = truncatedPixel(project(warp, pose, Vector4(0, 0, 0, 1), cam, 0))) {
        for (const cv::Point& arm : {cv::Point(5, 0), cv::Point(0, 5)}) {
            drawLine(img.mat(), *centre - arm, *centre + arm, colour, thickness);
        }
    }
}

void Output::drawFrame3d(Image& img, core::State& state, math::Vector3& origin, input::ImageSensor& sensor) {
    constexpr double kAxisLength = 100.0;
    const cv::Scalar green(0, 255, 0);
    const cv::Scalar magenta(255, 0, 255);

    Pose& pose = *state.pose();
    // The part transforms are read directly below, so they must be brought up to date first.
    if (pose.getUpdateFlag() == Pose::TRANSFORMS_STALE) {
        pose.refreshTransforms();
    }
    // The offsets are added before the pose is applied, so the axes turn and move with part 0 and
    // their length is in model units. With `origin` at zero the ends are (100, 0, 0), (0, -100, 0)
    // and (0, 0, -100).
    const auto pixelAt = [&](double dx, double dy, double dz) {
        const Vector4 world =
            pose.mPartTransforms[0] * Vector4(origin[0] + dx, origin[1] + dy, origin[2] + dz, 1.0);
        return truncatedPixel(sensor.perspectiveProjection({world[0], world[1], world[2], 1.0}));
    };
    const Pixel start = pixelAt(0, 0, 0);
    for (const Pixel& end :
         {pixelAt(kAxisLength, 0, 0), pixelAt(0, -kAxisLength, 0), pixelAt(0, 0, -kAxisLength)}) {
        drawLine(img.mat(), start, end, green, 2);
        drawCircle(img.mat(), end, 3, magenta, 2);
    }
}

void Output::drawTextAt(const std::string& text, Image* img, CvPoint p, CvScalar colour, float scale,
                        int thickness) {
    // The text's origin is 10 rows below `p`, whatever the scale: for `p` at (20, 30) it is (20,
    // 40).
    const Vector2 origin(p.x, p.y + 10.0);
    drawText(pixelsOf(img), text, nearestPixel(origin), kFont, scale, colour, thickness);
}

void Output::drawBoxedTextAt(const std::string& text, Image* img, CvPoint p, double scale, int pad,
                             int thickness, CvScalar fill, CvScalar textColour, CvScalar border) {
    // Fetched before the scale is looked at, so a null image throws even when there would be
    // nothing to draw.
    const cv::Mat image = pixelsOf(img);
    if (!std::isfinite(scale)) {
        return;  // such a text has no size
    }
    int descent = 0;
    const cv::Size size = cv::getTextSize(text, kFont, scale, thickness, &descent);
    // In double precision, so that a box that does not fit an int is left out rather than wrapped round.
    const Vector2 textStart(p.x + static_cast<double>(pad), p.y + static_cast<double>(pad) + size.height + 2);
    // With `p` at (10, 20), a pad of 4, and a text 60 wide and 12 high with a descent of 5, the
    // text starts at (14, 38) and the box ends at (78, 47).
    const Vector2 farCorner(textStart[0] + size.width + pad, textStart[1] + descent + pad);
    const Pixel corner = nearestPixel(Vector2(p.x, p.y));
    const Pixel textPixel = nearestPixel(textStart);
    const Pixel farPixel = nearestPixel(farCorner);
    // Box and text are drawn together or not at all. The fill goes first, as it would cover the
    // border and the text.
    if (corner && textPixel && farPixel) {
        drawRectangle(image, corner, farPixel, fill, cv::FILLED);
        drawRectangle(image, corner, farPixel, border, 1);
        drawText(image, text, textPixel, kFont, scale, textColour, thickness);
    }
}

void Output::drawBoundingBox(Image* dst, Image* mask) {
    const cv::Mat image = pixelsOf(dst);
    const cv::Mat maskPixels = pixelsOf(mask);
    // Image and mask may differ in size; they are aligned at their top left corners, and only the
    // area they share is touched.
    const cv::Rect overlap = cv::Rect({}, image.size()) & cv::Rect({}, maskPixels.size());
    if (!overlap.empty()) {
        // Paints the masked area itself, not an outline round it. Only a mask value of exactly 255
        // counts, so 254 leaves the pixel as it is.
        image(overlap).setTo(cv::Scalar(125, 125, 0), maskPixels(overlap) == 255);
    }
}

}  // namespace velnor::output
