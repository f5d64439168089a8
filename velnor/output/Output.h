#pragma once

#include <string>

#include <velnor/core/cvdata/Image.h>
#include <velnor/math/Vector3.h>
#include <velnor/modelprojection/Warp.h>

namespace velnor::output {

/// Marks camera images up with poses, frames, text and masks.
///
/// Colours are blue-green-red. What lies outside the image is clipped, and a mark whose projection or place
/// is not finite or does not fit an int is left out, as is text whose scale is not finite. An image passed by
/// pointer must exist, or core::Exception is thrown. Whatever projects with a camera model needs
/// Warp::warpUpdate() to have run for `cam` since the pose last changed, and throws ModelProjectionException
/// for a `cam` outside the sensor list.
class Output {
public:
    using Image = core::cvdata::Image;

    virtual ~Output() = default;

    /// Draws a ShapeAppearance or a VisContourSamplePts; other data draw nothing.
    ///
    /// A shape is projected with `pose`. With `edges`, all its edges are drawn, hidden ones too, and the
    /// non-feature edges in grey; without, a dot marks the start of each. Contour samples are dots of radius
    /// `thickness` at their stored screen points, with `normals` each crossed by a line of 16 pixels; they
    /// are not projected, so neither `warp`, `pose` nor `cam` is used for them.
    static void drawPose(Image& img, core::cvdata::CvData& features, modelprojection::Warp& warp,
                         core::cvdata::Pose& pose, int thickness, CvScalar colour, bool normals, bool edges,
                         int cam);
    /// Draws a target's shape in its estimated pose.
    static void drawPose(const models::Target& target, Image& img, modelprojection::Warp& warp, int thickness,
                         CvScalar colour, bool normals, bool edges, int cam);

    /// A cross that reaches 5 pixels to each side of the origin of part 0.
    static void drawCrossHair(Image& img, modelprojection::Warp& warp, core::cvdata::Pose& pose,
                              int thickness, CvScalar colour, int cam);
    /// Three green axes with magenta ends, 100 model units along +x, -y and -z of part 0, from `origin` in
    /// that part's frame. For 3-D poses; needs no projection cache.
    static void drawFrame3d(Image& img, core::State& state, math::Vector3& origin,
                            input::ImageSensor& sensor);

    /// Text whose baseline starts 10 rows below `p`.
    static void drawTextAt(const std::string& text, Image* img, CvPoint p, CvScalar colour, float scale,
                           int thickness);
    /// Text in a filled and outlined box, which has its top left corner at `p` and `pad` pixels of padding.
    /// Neither is drawn when a corner of the box does not fit an int.
    static void drawBoxedTextAt(const std::string& text, Image* img, CvPoint p, double scale, int pad,
                                int thickness, CvScalar fill, CvScalar textColour, CvScalar border);

    /// Paints (125, 125, 0) wherever the mask is 255, as far as the two images overlap.
    /// @pre `dst` has three 8-bit channels and `mask` one
    static void drawBoundingBox(Image* dst, Image* mask);
};

}  // namespace velnor::output
