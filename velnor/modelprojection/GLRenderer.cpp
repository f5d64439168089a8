#include <GL/glew.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include <velnor/modelprojection/GLRenderer.h>
#include <velnor/modelprojection/detail/RenderTargets.h>

namespace velnor::modelprojection {

using core::StateList;
using cvprocess::GlFbo;
using models::ModelList;

namespace {

constexpr GLenum kColourAttachment = GL_COLOR_ATTACHMENT0_EXT;
constexpr GLenum kOutputAttachment = GL_COLOR_ATTACHMENT1_EXT;

/// Faces without a material show OpenGL's initial one, not what an earlier draw left.
void setDefaultMaterial() {
    constexpr GLfloat kAmbient[] = {0.2f, 0.2f, 0.2f, 1.0f};
    constexpr GLfloat kDiffuse[] = {0.8f, 0.8f, 0.8f, 1.0f};
    constexpr GLfloat kBlack[] = {0.0f, 0.0f, 0.0f, 1.0f};
    glMaterialfv(GL_FRONT, GL_AMBIENT, kAmbient);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, kDiffuse);
    glMaterialfv(GL_FRONT, GL_SPECULAR, kBlack);
    glMaterialfv(GL_FRONT, GL_EMISSION, kBlack);
}

/// Whether the scene holds a texture for one of `models`, which the textured lists then bind: the scene
/// writes the name of each texture that it uploads into its material, and 0 into the others.
bool anyTextured(const ModelList& models) {
    return std::any_of(models.begin(), models.end(), [](const models::ObjModel* model) {
        const auto& materials = model->mShapeAppearance->mTextures;
        return std::any_of(materials.begin(), materials.end(),
                           [](const auto& material) { return material.second->mTexName != 0; });
    });
}

/// Which of polygon modes, line width and current colour the background, the hidden-surface pre-pass and the
/// draw mode set, and so leave as they set them; the rest is given back as the caller had it.
struct SetByDraw {
    bool colour, frontMode, backMode, lineWidth;
};

SetByDraw setByDraw(GLRenderer::DrawMode mode, GLRenderer::HiddenMode hidden, bool background) {
    SetByDraw set{background, background, false, false};  // a white, filled quad
    if (hidden == GLRenderer::HIDDEN_REMOVED) {
        set = {true, true, true, false};
    }
    switch (mode) {
        case GLRenderer::DRAW_POINTS:
        case GLRenderer::DRAW_FACES_FLAT:
            set.colour = set.frontMode = set.backMode = true;
            break;
        case GLRenderer::DRAW_EDGES:
        case GLRenderer::DRAW_OUTLINE:
            set = {true, true, true, true};
            break;
        case GLRenderer::DRAW_FACES_LIT:
        case GLRenderer::DRAW_TEXTURED_LIT:  // the lighting parameters fill both sides
            set.frontMode = set.backMode = true;
            break;
        case GLRenderer::DRAW_TEXTURED:
            set.frontMode = true;
            break;
        default:
            break;
    }
    return set;
}

/// While the application has GL_COLOR_MATERIAL on, the current colour is also its material, so a draw leaves
/// it the colour that it had before: the one the state guard gave back.
SetByDraw keptAfterDraw(GLRenderer::DrawMode mode, GLRenderer::HiddenMode hidden, bool background) {
    SetByDraw set = setByDraw(mode, hidden, background);
    set.colour = set.colour && !glIsEnabled(GL_COLOR_MATERIAL);
    return set;
}

/// Polygon modes, line width and current colour as a draw ended with them.
struct AsDrawn {
    static AsDrawn read() {
        AsDrawn state;
        glGetIntegerv(GL_POLYGON_MODE, state.polygonModes.data());
        glGetFloatv(GL_LINE_WIDTH, &state.lineWidth);
        glGetFloatv(GL_CURRENT_COLOR, state.colour.data());
        return state;
    }

    /// Sets again what the draw set.
    void keep(const SetByDraw& set) const {
        if (set.frontMode) {
            glPolygonMode(GL_FRONT, polygonModes[0]);
        }
        if (set.backMode) {
            glPolygonMode(GL_BACK, polygonModes[1]);
        }
        if (set.lineWidth) {
            glLineWidth(lineWidth);
        }
        if (set.colour) {
            glColor4fv(colour.data());
        }
    }

    std::array<GLint, 2> polygonModes;  ///< of front and back faces
    GLfloat lineWidth;
    std::array<GLfloat, 4> colour;
};

/// The part of the image that the screen boxes of all parts of all targets enclose.
cv::Rect screenRegion(Warp& warp, const StateList& states, const ModelList& models, int cam,
                      cv::Size imageSize) {
    double left = HUGE_VAL, top = HUGE_VAL, right = -HUGE_VAL, bottom = -HUGE_VAL;
    for (std::size_t k = 0; k < states.size(); ++k) {
        const int parts = std::min(states[k]->pose()->mNumParts, models[k]->mShapeAppearance->mPartCount);
        for (int part = 0; part < parts; ++part) {
            double x, y, w, h;
            warp.getScreenBoundingLimits(states[k], *models[k], x, y, w, h, cam, part);
            if (!std::isfinite(x + y + w + h)) {
                return {};
            }
            left = std::min(left, std::trunc(x));
            top = std::min(top, std::trunc(y));
            right = std::max(right, std::trunc(x) + std::trunc(w));
            bottom = std::max(bottom, std::trunc(y) + std::trunc(h));
        }
    }
    const auto clip = [](double position, int size) {
        return static_cast<int>(std::clamp<double>(position, 0, size));
    };
    const cv::Point corner(clip(left, imageSize.width), clip(top, imageSize.height));
    return {corner.x, corner.y, clip(right, imageSize.width) - corner.x,
            clip(bottom, imageSize.height) - corner.y};
}

}  // namespace

GLRenderer::GLRenderer(Warp* warp, GLScene* scene) : mWarp(warp), mScene(scene) {
    using Four = std::vector<float>;
    addParameter<int>(RENDER_WIDTH, scene->getParameter<int>(GLScene::WINDOW_WIDTH));
    addParameter<int>(RENDER_HEIGHT, scene->getParameter<int>(GLScene::WINDOW_HEIGHT));
    addParameter<Four>(BACKGROUND_COLOUR, {0.0f, 0.0f, 0.0f, 0.0f});
    addParameter<Four>(FOREGROUND_COLOUR, {1.0f, 1.0f, 1.0f, 1.0f});
    addParameter<Four>(GLOBAL_AMBIENT, {0.5f, 0.5f, 0.5f, 1.5f});
    addParameter<Four>(LIGHT_POSITION, {0.0f, 1.0f, 1.0f, 0.0f});
    addParameter<Four>(LIGHT_AMBIENT, {0.2f, 0.2f, 0.2f, 1.0f});
    addParameter<Four>(LIGHT_DIFFUSE, {0.8f, 0.8f, 0.8f, 1.0f});
    addParameter<Four>(LIGHT_SPECULAR, {0.5f, 0.5f, 0.5f, 1.0f});
}

void GLRenderer::setupFBO() {
    const int width = getParameter<int>(RENDER_WIDTH);
    const int height = getParameter<int>(RENDER_HEIGHT);
    mFlipV.reset();
    mFbo = mScene->gpuStdShaders().borrowGlFbo(0);
    mColorTexture = std::make_unique<TextureGpu>(width, height, GL_UNSIGNED_BYTE, GL_RGB, GL_RGB8,
                                                 GL_TEXTURE_RECTANGLE_ARB);
    mOutputTexture.reset(mColorTexture->clone());
    mFbo->bind();
    detail::attach(*mFbo, *mColorTexture, kColourAttachment);
    detail::attach(*mFbo, *mOutputTexture, kOutputAttachment);
    mDepthBuffer = detail::attachDepthBuffer(*mFbo, width, height);
    mFlipV = std::make_unique<cvprocess::FlipV>();
    mFlipV->prepareExecution(*mColorTexture, *mOutputTexture);
}

void GLRenderer::setGlLightingParameters() {
    const std::vector<float> position = fourValues(LIGHT_POSITION);
    glEnable(GL_LIGHT0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();  // the position is in the eye frame, so the light moves with the camera
    glLightfv(GL_LIGHT0, GL_POSITION, position.data());
    glPopMatrix();
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, fourValues(GLOBAL_AMBIENT).data());
    glLightfv(GL_LIGHT0, GL_AMBIENT, fourValues(LIGHT_AMBIENT).data());
    glLightfv(GL_LIGHT0, GL_DIFFUSE, fourValues(LIGHT_DIFFUSE).data());
    glLightfv(GL_LIGHT0, GL_SPECULAR, fourValues(LIGHT_SPECULAR).data());
}

void GLRenderer::drawObjects(const StateList& states, const ModelList& models, int cam,
                             std::vector<int>& links, DrawMode drawMode, HiddenMode hiddenMode,
                             DrawBuffer drawBuffer, TextureGpu* background, TextureGpu* output) {
    if (output && drawBuffer != DRAW_TO_FBO) {
        throw ModelProjectionException(
            "ERROR: an output texture can be used for rendering, only when the FBO is enabled!");
    }
    mScene->requireDrawable(states, models, links);
    input::ImageSensor& camera = mWarp->sensor(cam);

    const bool lit = drawMode == DRAW_FACES_LIT || drawMode == DRAW_TEXTURED_LIT;
    AsDrawn asDrawn{};
    {
        const core::gl::DrawStateGuard callersState;
        std::optional<GlFbo::Binding> offScreen;
        if (drawBuffer == DRAW_TO_WINDOW) {
            GlFbo::disable();
            glDrawBuffer(GL_BACK);
        } else if (drawBuffer == DRAW_TO_FBO) {
            if (!mFlipV) {
                setupFBO();
            }
            offScreen.emplace(*mFbo);
            glDrawBuffer(kColourAttachment);
            mFlipV->prepareExecution(*mColorTexture, output ? *output : *mOutputTexture);
        }

        clear();
        if (background) {
            drawBackground(*background);
        }

        mScene->setOpenGlProjection(states, models, camera, cam, links);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_DEPTH_TEST);
        glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
        const RenderLists render = [&](GLScene::RENDER_MODE mode) {
            setDefaultMaterial();
            mScene->renderScene(states, models, mode, cam, links, nullptr);
        };
        if (hiddenMode == HIDDEN_REMOVED) {
            hideBehindFaces(render);
        }
        drawTargets(drawMode, render, anyTextured(models));
        asDrawn = AsDrawn::read();

        if (offScreen) {
            mFlipV->execute();
        }
    }

    // What a draw leaves set; the rest of the caller's state is as it was.
    asDrawn.keep(keptAfterDraw(drawMode, hiddenMode, background != nullptr));
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_DEPTH_TEST);
    if (lit) {
        glEnable(GL_LIGHT0);
    }
    if (drawBuffer == DRAW_TO_FBO) {
        GlFbo::disable();
    }
}

void GLRenderer::drawObjectsIntoImage(const StateList& states, const ModelList& models, int cam,
                                      std::vector<int>& links, core::cvdata::Image& image, DrawMode drawMode,
                                      HiddenMode hiddenMode, TextureGpu* background, bool roiOnly) {
    drawObjects(states, models, cam, links, drawMode, hiddenMode, DRAW_TO_FBO, background, nullptr);

    const GlFbo::Binding binding(*mFbo);
    const core::gl::ReadBufferGuard readBuffer(kOutputAttachment);
    if (roiOnly) {
        const cv::Rect region = screenRegion(*mWarp, states, models, cam, {image.width(), image.height()});
        mOutputTexture->downloadRegion(image, region.x, region.y, region.width, region.height);
    } else {
        mOutputTexture->download(image);
    }
}

std::vector<float> GLRenderer::fourValues(Parameter id) const {
    auto values = getParameter<std::vector<float>>(id);
    if (values.size() < 4) {
        throw ModelProjectionException("ERROR: a colour or a light position needs four values!");
    }
    return values;
}

void GLRenderer::clear() const {
    const std::vector<float> colour = fourValues(BACKGROUND_COLOUR);
    glClearColor(colour[0], colour[1], colour[2], colour[3]);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void GLRenderer::drawBackground(const TextureGpu& background) const {
    core::gl::setFlatView(getParameter<int>(RENDER_WIDTH), getParameter<int>(RENDER_HEIGHT), -1, 1, -1, 1);
    detail::bindToUnit(0, background);
    glEnable(background.getTexTargetType());
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    // The depth test is still off, so the quad leaves the depth buffer clear.
    core::gl::drawQuad({-1, -1, 1, 1}, {0, background.height(), background.width(), 0}, -0.5);
    glDisable(GL_BLEND);
    glDisable(background.getTexTargetType());
}

void GLRenderer::hideBehindFaces(const RenderLists& render) const {
    glColor4fv(fourValues(BACKGROUND_COLOUR).data());
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.0f, 1.0f);  // pushed back, so that the points and edges of a visible face still pass
    render(GLScene::RENDER_FACES_MATERIAL);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glFinish();
}

void GLRenderer::drawTargets(DrawMode mode, const RenderLists& render, bool texturesDrawn) {
    const auto drawInForeground = [&](GLenum polygonMode, GLScene::RENDER_MODE lists) {
        glColor4fv(fourValues(FOREGROUND_COLOUR).data());
        glPolygonMode(GL_FRONT_AND_BACK, polygonMode);
        render(lists);
    };
    const auto drawTextured = [&] {
        // Unlit, the colour tints the texture, so it is white for the pass; the mode sets no colour, so the
        // one before it is what the draw leaves.
        std::array<GLfloat, 4> colourBefore;
        glGetFloatv(GL_CURRENT_COLOR, colourBefore.data());
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        // Faces without a texture show none, not the one bound before. What the lists bind last stays on
        // unit 0, which is active: none after faces whose material has no texture. Only a target with a
        // texture binds one, so where none is drawn, the one bound before is what the draw leaves.
        const GLint textureBefore = core::gl::getInteger(GL_TEXTURE_BINDING_2D);
        glBindTexture(GL_TEXTURE_2D, 0);
        glEnable(GL_CULL_FACE);
        glEnable(GL_TEXTURE_2D);
        render(GLScene::RENDER_TEXTURED);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_CULL_FACE);
        glColor4fv(colourBefore.data());
        if (!texturesDrawn) {
            glBindTexture(GL_TEXTURE_2D, textureBefore);
        }
    };

    if (mode == DRAW_FACES_LIT || mode == DRAW_TEXTURED_LIT) {
        setGlLightingParameters();
        glEnable(GL_LIGHTING);
    }
    switch (mode) {
        case DRAW_POINTS:
            drawInForeground(GL_POINT, GLScene::RENDER_POINTS);
            break;
        case DRAW_EDGES:
            drawInForeground(GL_LINE, GLScene::RENDER_EDGES);
            break;
        case DRAW_FACES_FLAT:
            drawInForeground(GL_FILL, GLScene::RENDER_FACES_MATERIAL);
            break;
        case DRAW_FACES_LIT:
            render(GLScene::RENDER_FACES_MATERIAL);
            break;
        case DRAW_TEXTURED_LIT:
        case DRAW_TEXTURED:
            drawTextured();
            break;
        case DRAW_OUTLINE:
            drawOutline(render);
            break;
        default:
            break;
    }
    glDisable(GL_LIGHTING);
}

void GLRenderer::drawOutline(const RenderLists& render) const {
    // The front faces fill the depth buffer in the background colour ...
    clear();
    glEnable(GL_CULL_FACE);
    glDepthFunc(GL_LESS);
    glColor4fv(fourValues(BACKGROUND_COLOUR).data());
    render(GLScene::RENDER_FACES_MATERIAL);

    // ... so that of the back faces' wide edges only what sticks out beyond them is seen.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4fv(fourValues(FOREGROUND_COLOUR).data());
    glLineWidth(3.0f);
    glDepthFunc(GL_LEQUAL);
    glPolygonMode(GL_BACK, GL_LINE);
    glCullFace(GL_FRONT);
    render(GLScene::RENDER_FACES_MATERIAL);

    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glCullFace(GL_BACK);
}

}  // namespace velnor::modelprojection
