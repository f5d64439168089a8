#pragma once

#include <velnor/core/cvdata/Image.h>
#include <velnor/math/Vector2.h>

namespace velnor::cvprocess {

/// Finds motion in a stream of frames, with a motion history image.
///
/// A pixel moves when its grey level differs by more than 20 from the frame before; the first frame is
/// compared with black. Time is the processor time of the process, all threads together, not the wall clock:
/// the history does not fade while the process sleeps.
class MotionSegment {
public:
    /// For frames of that size.
    MotionSegment(int width, int height);
    MotionSegment(const MotionSegment&) = delete;
    MotionSegment& operator=(const MotionSegment&) = delete;

    /// Takes the next frame and renders the history.
    /// @param input   8-bit, blue-green-red
    /// @param output  8-bit grey; 255 where a pixel moved just now, fading to 0 over 0.4 s, and 0 where it
    ///                never moved
    /// @throws core::Exception if an image has another size or layout; the frame is not taken then
    void getMHI(const core::cvdata::Image* input, core::cvdata::Image* output);

    /// The history itself, which stays this object's: per pixel a float, the time of its last motion in
    /// seconds, or 0 if that has faded.
    IplImage* getMHIImage() { return mMhi.iplImage(); }

    /// The intensity-weighted mean position in an 8-bit grey image. For a black image it is the image's
    /// centre, ((width - 1) / 2, (height - 1) / 2).
    void getMassCenter(core::cvdata::Image* image, math::Vector2* center) const;

private:
    core::cvdata::Image mMhi;
    cv::Mat mPrevious;  ///< the last frame, in grey
};

}  // namespace velnor::cvprocess
