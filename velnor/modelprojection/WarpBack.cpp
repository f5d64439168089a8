/*
 * Finds the model point and the face normal under given pixels by drawing the models and reading
 * back what each pixel shows. A first pass writes state and face as a colour code. A second pass
 * gathers the codes and depths under the query points into a compact block, so that one small
 * read-back serves them all. The CPU then turns each depth back into a point in the frame of the
 * face's part. The passes share one frame buffer and its depth buffer, so their order matters. The
 * poses must have been through Warp::warpUpdate() before.
 */
#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include <velnor/modelprojection/WarpBack.h>
#include <velnor/modelprojection/detail/RenderTargets.h>

#include "EmbeddedShaders.h"

namespace velnor::modelprojection {

using core::StateList;
using core::cvdata::ShapeAppearance;
using core::cvdata::TextureGpu;
using cvprocess::GlFbo;
using cvprocess::GlShaderMgr;
using math::Vector2;
using math::Vector4;
using models::ModelList;

namespace {

constexpr GLenum kCodesAttachment = GL_COLOR_ATTACHMENT0_EXT;
constexpr GLenum kGatheredAttachment = GL_COLOR_ATTACHMENT1_EXT;
constexpr std::size_t kMaxStates = 255;   // blue, of which 0 is the background
constexpr std::size_t kMaxFaces = 65536;  // red and green

void require(bool condition, const char* message) {
    if (!condition) {
        throw ModelProjectionException(message);
    }
}

/// The viewport and the projection that OpenGL holds.
class View {
public:
    // Takes a snapshot, so it has to be made after the scene's projection is set and before
    // gather() replaces it with a flat view.
    View() {
        glGetDoublev(GL_PROJECTION_MATRIX, mProjection);
        glGetIntegerv(GL_VIEWPORT, mViewport);
    }

    /// The point, in the frame that `modelView` maps to the eye, under a pixel at a window depth.
    std::optional<Vector4> unproject(const Vector2& pixel, double depth,
                                     const std::array<double, 16>& modelView) const {
        Vector4 point;
        // gluUnProject() counts y from the bottom, pixels count from the top: in a viewport 480
        // high, y = 10.5 becomes 469.5. It fails if the matrices cannot be inverted.
        const bool found = gluUnProject(pixel[0], mViewport[3] - pixel[1], depth, modelView.data(),
                                        mProjection, mViewport, &point[0], &point[1], &point[2]) == GL_TRUE;
        return found && point.isFinite() ? std::optional(point) : std::nullopt;
    }

private:
    double mProjection[16];
    GLint mViewport[4];
};

}  // namespace

// The order of the members matters. They are initialised as declared, so codes exists before it is
// cloned and fbo before the depth buffer is attached to it. They are destroyed in reverse, so the
// borrowed frame buffer outlives the depth buffer.
struct WarpBack::Buffers {
    Buffers(cvprocess::GpuStdShaders& lender, int width, int height)
        : codes(width, height, GL_UNSIGNED_BYTE, GL_RGB, GL_RGB8, GL_TEXTURE_2D),
          gathered(codes.clone()),
          depths(detail::makeDepthTexture(width, height)),
          fbo(lender.borrowGlFbo(0)),
          depthBuffer(detail::attachDepthBuffer(*fbo, width, height)) {
        // With both textures on one frame buffer, a pass picks its target with glDrawBuffer() and
        // needs no other binding.
        detail::attach(*fbo, codes, kCodesAttachment);
        detail::attach(*fbo, *gathered, kGatheredAttachment);
    }

    int width() const { return codes.width(); }
    int height() const { return codes.height(); }

    TextureGpu codes;                      ///< which face of which target each pixel shows
    std::unique_ptr<TextureGpu> gathered;  ///< the codes under the query points, row by row
    std::unique_ptr<TextureGpu> depths;    ///< a copy of the first pass's depth buffer
    cvprocess::GpuStdShaders::BorrowedFbo fbo;
    core::gl::RenderBuffer depthBuffer;
};

/// What lies under one query point.
struct WarpBack::Pick {
    int state;  ///< -1 for the background
    std::size_t face;
    float depth;
};

WarpBack::WarpBack(std::vector<input::ImageSensor*>& sensors, GLScene& scene)
    : Warp(sensors), mScene(&scene) {}

WarpBack::~WarpBack() = default;

void WarpBack::initBackProjBuffers(int cam) {
    int width, height;
    sensor(cam).projectionLayerSize(width, height);
    // Cameras with the same image size share the buffers; another size replaces them.
    if (!mBuffers || mBuffers->width() != width || mBuffers->height() != height) {
        mBuffers = std::make_unique<Buffers>(mScene->gpuStdShaders(), width, height);
    }
    // A program name of 0 means that none has been built yet. The programs get the image size as a
    // uniform or not at all, so they survive a change of buffers.
    if (mTargetEncoder == 0) {
        GlShaderMgr& registry = *mScene->gpuStdShaders().getGlShaderMgr();
        GlFbo::checkGlErrors("2.CP");
        mTargetEncoder =
            registry.buildProgram("targetEncoder", {{GL_FRAGMENT_SHADER, shaders::kTargetEncoderFrag}});
        mReadColorPixels =
            registry.buildProgram("readColorPixels", {{GL_VERTEX_SHADER, shaders::kReadColorPixelsVert},
                                                      {GL_FRAGMENT_SHADER, shaders::kReadColorPixelsFrag}});
    }
}

// On entry, targetIds holds the id wanted for each point, or a negative number for whatever target
// is seen. On return, it holds the id found. Where nothing fits, both ids are -1 and the point and
// normal keep their old values.
void WarpBack::backWarpPoints(const StateList& states, const ModelList& models,
                              const std::vector<int>& stateIds, std::vector<Vector2*>& queryPoints,
                              std::vector<Vector4*>& outPoints, std::vector<Vector4*>& outNormals,
                              std::vector<int>& targetIds, std::vector<int>& linkIds, int cam) {
    const std::size_t count = queryPoints.size();
    require(targetIds.size() == count, "ERROR: Target Id size mismatch!");
    require(linkIds.size() == count, "ERROR: Link Id size mismatch!");
    require(outPoints.size() == count && outNormals.size() == count,
            "ERROR: Output point or normal size mismatch!");
    require(stateIds.size() == states.size(), "ERROR: State Id size mismatch!");
    require(states.size() <= kMaxStates, "ERROR: Too many states for back-projection!");
    for (const models::ObjModel* model : models) {
        require(model->mShapeAppearance->mFaces.size() <= kMaxFaces,
                "ERROR: Too many faces for back-projection!");
    }
    std::vector<int> allLinks(states.size(), -1);
    mScene->requireDrawable(states, models, allLinks);

    initBackProjBuffers(cam);
    // Held in an optional so that it can end before the function does. It also ends if one of the
    // steps below throws.
    std::optional<core::gl::DrawStateGuard> callersState(std::in_place);
    mScene->setOpenGlProjection(states, models, sensor(cam), cam, allLinks);
    // Must stand between setOpenGlProjection() and gather(), since the picks are unprojected with
    // the matrices of the first pass.
    const View view;
    // The gathered texture has one texel per image pixel, and each query point takes one. The cast
    // keeps the product from being computed as an int.
    require(count <= static_cast<std::size_t>(mBuffers->width()) * mBuffers->height(),
            "ERROR: Too many screen points!");
    mBuffers->fbo->bind();
    drawPickingCodes(states, models, cam);
    gather(queryPoints);
    const std::vector<Pick> picks = readPicks(static_cast<int>(count));
    // Ended here so that the bindings set next come after the guard and stay.
    callersState.reset();
    // What a back-projection leaves set.
    GlFbo::disable();
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
    GlShaderMgr::resetProgObj();

    for (std::size_t k = 0; k < count; ++k) {
        const Pick& pick = picks[k];
        // Reads the wanted id and writes the result for a miss in one step, so each continue below
        // leaves both ids at -1.
        const int wanted = std::exchange(targetIds[k], -1);
        linkIds[k] = -1;
        // Only the front-most target is known. If another one hides the wanted target at this
        // pixel, the point is a miss; nothing behind it is looked for.
        if (pick.state < 0 || (wanted >= 0 && wanted != stateIds[pick.state])) {
            continue;
        }
        const auto& faces = models[pick.state]->mShapeAppearance->mFaces;
        // A face that the shape lacks means that the scene's lists are those of another shape with its id.
        if (pick.face >= faces.size() || faces[pick.face]->mExcluded) {
            continue;
        }
        const ShapeAppearance::Face& face = *faces[pick.face];
        // The matrix is that of the face's own part, so the point comes out in the same frame as
        // the face's normal.
        const auto modelView = GLScene::modelViewMatrix(*states[pick.state]->pose(), cam, face.mPart);
        if (const std::optional<Vector4> point = view.unproject(*queryPoints[k], pick.depth, modelView)) {
            *outPoints[k] = *point;
            *outNormals[k] = face.mNormal;
            // The ids are written last, so an id other than -1 means that the point and normal
            // were written too.
            targetIds[k] = stateIds[pick.state];
            linkIds[k] = face.mPart;
        }
    }
}

void WarpBack::drawPickingCodes(const StateList& states, const ModelList& models, int cam) {
    GlShaderMgr::useProgObj(mTargetEncoder);
    glDrawBuffer(kCodesAttachment);
    // A cleared pixel has blue 0, which readPicks() turns into state -1. gather() relies on this
    // colour for its own clear.
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_DEPTH_TEST);
    glShadeModel(GL_FLAT);  // a code must not suffer from interpolation

    const GLint targetId = glGetUniformLocation(mTargetEncoder, "targetId");
    for (std::size_t i = 0; i < states.size(); ++i) {
        // State 0 is drawn with 1/255, which an 8-bit channel stores as exactly 1. The offset
        // keeps it apart from the background.
        glUniform1f(targetId, static_cast<float>(i + 1) / 255.0f);
        for (int link = 0; link < states[i]->pose()->mNumParts; ++link) {
            mScene->renderSingleObject(states[i].get(), models[i], GLScene::RENDER_FACE_CODES, 0, cam, link);
        }
    }
    glShadeModel(GL_SMOOTH);
}

void WarpBack::gather(const std::vector<Vector2*>& queryPoints) {
    const int width = mBuffers->width();
    const int height = mBuffers->height();
    GlShaderMgr::useProgObj(mReadColorPixels);
    glUniform1i(glGetUniformLocation(mReadColorPixels, "texUnit0"), 0);
    glUniform1i(glGetUniformLocation(mReadColorPixels, "texUnit1"), 1);
    glUniform2i(glGetUniformLocation(mReadColorPixels, "imageRes"), width, height);
    detail::bindToUnit(1, *mBuffers->depths);
    // Saves the depths of the first pass into the texture bound just before. The depth buffer is
    // cleared and written again below, so the copy must come first.
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, width, height);
    detail::bindToUnit(0, mBuffers->codes);

    glDrawBuffer(kGatheredAttachment);
    core::gl::setFlatView(width, height, 0, width, 0, height);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBegin(GL_POINTS);
    for (std::size_t k = 0; k < queryPoints.size(); ++k) {
        // Pixel (i, j) covers [i, i + 1) x [j, j + 1), as in the camera model and the rasteriser.
        const double column = std::floor((*queryPoints[k])[0]);
        const double row = std::floor((*queryPoints[k])[1]);
        if (column >= 0 && column < width && row >= 0 && row < height) {  // the others stay background
            // Aims at the centre of the texel and flips the rows. At 640 x 480, the point (10.7,
            // 20.2) reads texel column 10 at 10.5 / 640 and 459.5 / 480.
            glTexCoord2d((column + 0.5) / width, (height - row - 0.5) / height);
            // The vertex carries just the index of the query. readPicks() expects query k in
            // column k % width of row k / width.
            glVertex2i(static_cast<GLint>(k), 0);
        }
    }
    glEnd();
    GlShaderMgr::resetProgObj();
}

std::vector<WarpBack::Pick> WarpBack::readPicks(int count) const {
    // With a width of 640, 50 points need 50 columns and 1 row. 700 points need 640 columns and
    // (700 + 639) / 640 = 2 rows, and the texels past the last point are read but not used.
    const int columns = std::min(count, mBuffers->width());
    const int rows = (count + mBuffers->width() - 1) / mBuffers->width();
    std::vector<cv::Vec3b> codes(static_cast<std::size_t>(columns) * rows);
    std::vector<float> depths(codes.size());

    // The vectors have no padding between rows, so the reads need tight packing. OpenGL's default
    // alignment of 4 would stretch a row of 641 codes from 1923 to 1924 bytes.
    const core::gl::PixelStoreGuard pixelStore;
    glReadBuffer(kGatheredAttachment);
    glReadPixels(0, 0, columns, rows, GL_BGR, GL_UNSIGNED_BYTE, codes.data());
    // The depth buffer now holds the second pass's depths, laid out like the codes, so one index
    // serves both vectors.
    glReadPixels(0, 0, columns, rows, GL_DEPTH_COMPONENT, GL_FLOAT, depths.data());

    std::vector<Pick> picks(count);
    for (int k = 0; k < count; ++k) {
        // The bytes arrive as blue, green, red. The code (2, 1, 44) is state 1 and face 1 * 256 +
        // 44 = 300.
        picks[k] = {codes[k][0] - 1, codes[k][1] * std::size_t{256} + codes[k][2], depths[k]};
    }
    return picks;
}

}  // namespace velnor::modelprojection
