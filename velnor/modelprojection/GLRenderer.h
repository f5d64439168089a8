#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <velnor/core/util/ParameterContainer.h>
#include <velnor/cvprocess/gpuStdShaders/FlipV.h>
#include <velnor/modelprojection/GLScene.h>

namespace velnor::modelprojection {

/// Draws posed models as a camera sees them, into the window, a texture or an image.
///
/// The off-screen buffers have the render size, which should be the camera's; use one renderer per camera
/// size. States, models and links are as for GLScene, whose exceptions pass through. Drawing and the
/// destructor need the scene's context; destroying a renderer that has drawn off-screen leaves no program in
/// use, as the destruction of a filter does.
///
/// A draw does not depend on the OpenGL state before it, and gives back all of it but what it leaves set:
/// - the depth test on, with GL_LEQUAL; light 0 enabled after a lit mode;
/// - the polygon modes, line width and current colour that its background, hidden-surface pass and draw mode
///   set, as they set them. While the application has GL_COLOR_MATERIAL on, the current colour stays the
///   application's instead, because setting it would change the application's material;
/// - the viewport, matrices and matrix mode of its last pass. After an off-screen draw those of the flip: the
///   size of the texture it flips into (the render size, or that of `output`), one unit per texel, the
///   identity as model-view and GL_MODELVIEW as matrix mode. After any other the camera's viewport and
///   projection, and GL_MODELVIEW with the model-view of the last part drawn. Where no part is drawn, the
///   model-view is the identity after a background and the application's otherwise, and the matrix mode
///   GL_PROJECTION if no lists are drawn at all (no hidden-surface pass, and DRAW_NOTHING or a mode of 8 or
///   more), else, with no targets, GL_MODELVIEW;
/// - after an off-screen draw the window's frame buffer bound;
/// - on unit 0 the textures that its passes bound: to GL_TEXTURE_2D, after DRAW_TEXTURED_LIT or
///   DRAW_TEXTURED, the last one that the mode bound, which is none after faces whose material has no
///   texture. Only a target with a texture binds one, so where no target drawn has a texture, the texture
///   bound before the draw stays. As rectangle texture the background, and after an off-screen draw the
///   renderer's own drawing.
/// Conditional rendering must not be active during a draw.
///
/// What each call leaves in the application's OpenGL context: docs/opengl-context.md.
class GLRenderer : public core::util::ParameterContainer {
public:
    using TextureGpu = core::cvdata::TextureGpu;

    /// The online parameters are a std::vector<float> of four: red, green, blue and alpha from 0 to 1, or a
    /// position. Fewer values throw ModelProjectionException when they are used.
    enum Parameter : unsigned int {
        RENDER_WIDTH = 0,            ///< int, the scene's WINDOW_WIDTH; sizes the buffers in setupFBO()
        RENDER_HEIGHT = 1,           ///< int, the scene's WINDOW_HEIGHT
        BACKGROUND_COLOUR = ONLINE,  ///< (0, 0, 0, 0)
        FOREGROUND_COLOUR,           ///< (1, 1, 1, 1): points, edges, flat faces and outlines
        GLOBAL_AMBIENT,              ///< (0.5, 0.5, 0.5, 1.5)
        LIGHT_POSITION,              ///< (0, 1, 1, 0) in OpenGL's eye frame: from above and behind the camera
        LIGHT_AMBIENT,               ///< (0.2, 0.2, 0.2, 1)
        LIGHT_DIFFUSE,               ///< (0.8, 0.8, 0.8, 1)
        LIGHT_SPECULAR               ///< (0.5, 0.5, 0.5, 1)
    };

    enum DrawMode : int {
        DRAW_NOTHING,
        DRAW_POINTS,
        DRAW_EDGES,
        DRAW_FACES_FLAT,    ///< in the foreground colour: a mask
        DRAW_FACES_LIT,     ///< with the materials' colours
        DRAW_TEXTURED_LIT,  ///< front faces only
        DRAW_TEXTURED,      ///< front faces only
        DRAW_OUTLINE        ///< the silhouette of closed models, on the background colour alone
    };

    enum HiddenMode : int {
        HIDDEN_SHOWN,
        HIDDEN_REMOVED  ///< the faces are first filled with the background colour and hide what is behind
    };

    /// Any other value draws into whatever frame buffer is bound.
    enum DrawBuffer : int {
        DRAW_TO_WINDOW,  ///< the back buffer
        DRAW_TO_FBO      ///< off-screen, and from there into a texture whose row 0 is the top row
    };

    /// Neither argument is owned. Makes no OpenGL call.
    GLRenderer(Warp* warp, GLScene* scene);

    void init() override { clearParameterStatus(); }

    /// Creates the off-screen buffers in the present render size, in place of any earlier ones. The first
    /// off-screen draw calls it. Called on its own, it leaves the new frame-buffer object bound, and the
    /// render buffer that was bound before it.
    void setupFBO();
    /// Enables light 0 and loads it and the global ambient light from the parameters, in the eye frame. It
    /// also fills the polygons of both sides, and leaves GL_MODELVIEW as matrix mode.
    void setGlLightingParameters();

    /// `background` is null, or a rectangle texture that is shown behind the targets with its row 0 on top.
    /// `output` is null, or a rectangle texture that receives the result; that needs DRAW_TO_FBO. A camera
    /// outside the sensor list throws ModelProjectionException before anything is bound or drawn.
    void drawObjects(const core::StateList& states, const models::ModelList& models, int cam,
                     std::vector<int>& links, DrawMode drawMode, HiddenMode hiddenMode, DrawBuffer drawBuffer,
                     TextureGpu* background, TextureGpu* output);

    /// Draws off-screen and reads the result into `image`, in that image's layout, and leaves the OpenGL
    /// state as an off-screen draw does. An image that does not have the render size throws core::Exception.
    ///
    /// With `roiOnly` just the screen box around all parts of all targets is read, as far as it lies in the
    /// image, and the other pixels stay. Without targets, or if the box is not finite, nothing is read.
    void drawObjectsIntoImage(const core::StateList& states, const models::ModelList& models, int cam,
                              std::vector<int>& links, core::cvdata::Image& image, DrawMode drawMode,
                              HiddenMode hiddenMode, TextureGpu* background, bool roiOnly);

private:
    /// Calls one kind of display list for all the targets of a draw.
    using RenderLists = std::function<void(GLScene::RENDER_MODE)>;

    std::vector<float> fourValues(Parameter id) const;
    void clear() const;
    void drawBackground(const TextureGpu& background) const;
    void hideBehindFaces(const RenderLists& render) const;
    /// `texturesDrawn`: whether the scene holds a texture for one of the targets.
    void drawTargets(DrawMode mode, const RenderLists& render, bool texturesDrawn);
    void drawOutline(const RenderLists& render) const;

    Warp* mWarp;
    GLScene* mScene;
    cvprocess::GpuStdShaders::BorrowedFbo mFbo;
    core::gl::RenderBuffer mDepthBuffer;
    std::unique_ptr<TextureGpu> mColorTexture;   ///< the drawing, bottom row first
    std::unique_ptr<TextureGpu> mOutputTexture;  ///< the same, top row first
    std::unique_ptr<cvprocess::FlipV> mFlipV;    ///< null until the buffers are complete
};

}  // namespace velnor::modelprojection
