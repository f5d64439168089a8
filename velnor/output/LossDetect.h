#pragma once

#include <velnor/core/cvdata/Image.h>
#include <velnor/modelprojection/GLRenderer.h>

namespace velnor::output {

/// Scores how well a target's estimate explains a camera image. The threshold is the application's.
///
/// The score renders the target with GLRenderer::drawObjectsIntoImage(), textured and lit, and so leaves the
/// OpenGL state as that off-screen draw does: the depth test on with GL_LEQUAL, light 0 enabled, both sides'
/// polygons filled, GL_MODELVIEW as matrix mode with the identity, the viewport of the render size with a
/// projection of one unit per texel, the window's frame buffer bound, on unit 0 the last texture that the
/// target's faces bound to GL_TEXTURE_2D (none after faces whose material has no texture, and for a target
/// without any texture the one bound before) and the renderer's drawing as rectangle texture. The current
/// colour and all else are given back. A score of 0 for a box outside the image makes no OpenGL call.
/// Conditional rendering must not be active.
///
/// What each call leaves in the application's OpenGL context: docs/opengl-context.md.
class LossDetect {
public:
    /// Neither argument is owned. The renderer's background colour should be black, as it is at first.
    LossDetect(modelprojection::Warp* warp, modelprojection::GLRenderer* renderer)
        : mWarp(warp), mRenderer(renderer) {}
    virtual ~LossDetect() = default;

    /// The uncentred normalised cross-correlation, from 0 to 1, of the grey camera image and a grey, textured
    /// and lit rendering of the target, over the rendered pixels in the screen box of part 0.
    ///
    /// The score is 0 if less than 10 columns or rows of that box are in the image, or if either picture is
    /// black there. Needs the OpenGL context, and a renderer whose render size is the camera's.
    ///
    /// @param target  Warp::warpUpdate() has run for its estimate
    /// @param img     8-bit `BGR` or `RGB` in the camera's size, or ModelProjectionException is thrown
    /// @param cam     the camera that took the image; one outside the sensor list throws
    ///                ModelProjectionException
    double computeNCC(const boost::shared_ptr<models::Target>& target, core::cvdata::Image& img, int cam);

private:
    using Image = core::cvdata::Image;

    modelprojection::Warp* mWarp;
    modelprojection::GLRenderer* mRenderer;
    /// @name Work buffers, in the size of the last camera
    /// @{
    Image mGreyInput{0, 0, Image::GREYSCALE, Image::DEPTH_8U};
    Image mRendering{0, 0, Image::RGB, Image::DEPTH_8U};
    Image mGreyRendering{0, 0, Image::GREYSCALE, Image::DEPTH_8U};
    /// @}
};

}  // namespace velnor::output
