#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>

#include <velnor/math/Units.h>
#include <velnor/modelprojection/detail/ContourPasses.h>
#include <velnor/modelprojection/detail/RenderTargets.h>

namespace velnor::modelprojection::detail {

using core::cvdata::TextureGpu;
using cvprocess::GlFbo;
using cvprocess::GlShaderMgr;

namespace {

constexpr GLenum kEdgeImageAttachment = GL_COLOR_ATTACHMENT0_EXT;
constexpr GLenum kSamplesAttachment = GL_COLOR_ATTACHMENT1_EXT;
constexpr GLenum kCountsAttachment = GL_COLOR_ATTACHMENT2_EXT;

/// Two pixels wide, a line covers every pixel through which its edge passes.
constexpr int kEdgeWidth = 2;

void requireIntegerTextures() {
    if (!glewIsSupported("GL_EXT_texture_integer")) {
        std::cerr << "ERROR: GL_EXT_texture_integer not available or GLEW >= 1.4.0 required!" << std::endl;
        std::exit(-1);
    }
    std::cout << "GL_EXT_texture_integer : present" << std::endl;
}

std::unique_ptr<TextureGpu> attachIntegerTexture(GlFbo& fbo, GLenum attachment, int width, int height) {
    auto texture = std::make_unique<TextureGpu>(width, height, GL_UNSIGNED_INT, GL_RGBA_INTEGER_EXT,
                                                GL_RGBA32UI_EXT, GL_TEXTURE_2D);
    attach(fbo, *texture, attachment);
    return texture;
}

/// Clears the block at the origin of the draw buffer. The rest is never read, and clearing it would take
/// longer than the stage.
void clearBlock(cv::Size block) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, block.width, block.height);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
}

/// The cosine between the normals of two faces that meet at this angle.
float normalsCosine(float dihedralAngleDeg) {
    return static_cast<float>(-std::cos(dihedralAngleDeg / 180.0f * math::kPi));
}

/// From stage 3 on, the shaders place their output themselves and find the camera's projection in the texture
/// matrix of unit 0.
void pushProjectionAsTextureMatrix() {
    GLdouble projection[16];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glActiveTexture(GL_TEXTURE0);
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glLoadMatrixd(projection);
}

void popTextureMatrix() {
    glActiveTexture(GL_TEXTURE0);
    glMatrixMode(GL_TEXTURE);
    glPopMatrix();
}

}  // namespace

ContourPasses::ContourPasses(cvprocess::GpuStdShaders& lender, int cam, int width, int height)
    : mWidth(width), mHeight(height), mFbo(lender.borrowGlFbo(cam)) {
    requireIntegerTextures();
    const GlFbo::Binding binding(*mFbo);
    GlFbo::checkGlErrors("prepareSampleVisContourPointFBO(), BEGIN: Configuring FBO");
    mEdgeImage = attachIntegerTexture(*mFbo, kEdgeImageAttachment, width, height);
    mSamples = attachIntegerTexture(*mFbo, kSamplesAttachment, width, height);
    mCounts = attachIntegerTexture(*mFbo, kCountsAttachment, width, height);
    mDepth = makeDepthTexture(width, height);
    attach(*mFbo, *mDepth, GL_DEPTH_ATTACHMENT_EXT);
}

void ContourPasses::run(const ContourPrograms& programs, const ContourRequest& request) {
    mSlotRanges.clear();
    int slot = 0;
    for (const int edges : request.edgeCounts) {
        mSlotRanges.insert(mSlotRanges.end(), {slot, slot + edges});
        slot += edges;
    }

    {
        const core::gl::DrawStateGuard callersState;
        const GlFbo::Binding binding(*mFbo);
        request.setProjection();
        markTargets(programs.markTargets, request);
        drawEdges(programs.drawEdges, request);

        pushProjectionAsTextureMatrix();
        countCandidates(programs.countCandidates, request);
        sumIntervals(programs.sumIntervals, request);
        placeSamples(programs.placeSamples, request);
        popTextureMatrix();
        glFinish();
    }
    // What the passes leave set, besides the identity as projection and the texture matrix mode.
    GlShaderMgr::resetProgObj();
}

void ContourPasses::markTargets(GLuint program, const ContourRequest& request) {
    use(program, request);
    glDrawBuffer(kEdgeImageAttachment);
    glClearColorIuiEXT(0, 0, 0, 1);  // alpha 0 is the first target
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_CULL_FACE);
    glShadeModel(GL_FLAT);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.0f, 1.0f);  // pushed back, so that a face does not hide its own edges
    GlFbo::checkGlErrors("1.CP");
    request.render(GLScene::RENDER_FACES, nullptr);
    glDisable(GL_POLYGON_OFFSET_FILL);
}

void ContourPasses::drawEdges(GLuint program, const ContourRequest& request) {
    use(program, request);
    glLineWidth(kEdgeWidth);
    request.render(GLScene::RENDER_FEATURE_EDGES, queryNames(request.edgeCounts.size()).data());
    glLineWidth(1.0f);
    glDisable(GL_DEPTH_TEST);
}

void ContourPasses::countCandidates(GLuint program, const ContourRequest& request) {
    glDrawBuffer(kCountsAttachment);
    clearBlock({mWidth, mSlotRanges.back() / mWidth + 1});
    bindToUnit(0, *mEdgeImage);
    GlFbo::checkGlErrors("2.CP");
    readVisiblePixels(request.edgeCounts.size());
    use(program, request);
    request.render(GLScene::RENDER_FEATURE_EDGES, nullptr);
}

void ContourPasses::sumIntervals(GLuint program, const ContourRequest& request) {
    // A pass must not write the texture that it reads, so the sums are drawn into the top row of the sample
    // texture, which is still free, and copied from there.
    use(program, request);
    glDrawBuffer(kSamplesAttachment);
    bindToUnit(0, *mCounts);
    glBegin(GL_LINES);
    glVertex2i(0, 0);  // the shader makes these the two ends of the top row
    glVertex2i(1, 0);
    glEnd();
    glReadBuffer(kSamplesAttachment);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, mHeight - 1, 0, mHeight - 1, mWidth, 1);
}

void ContourPasses::placeSamples(GLuint program, const ContourRequest& request) {
    use(program, request);
    mSampledBlock = {request.maxSamples, static_cast<int>(request.edgeCounts.size())};
    clearBlock(mSampledBlock);
    bindToUnit(0, *mEdgeImage);
    bindToUnit(1, *mCounts);
    bindToUnit(2, *mDepth);
    GlFbo::checkGlErrors("3.CP");
    request.render(GLScene::RENDER_FEATURE_EDGES, nullptr);
}

void ContourPasses::use(GLuint program, const ContourRequest& request) const {
    const auto uniform = [&](const char* name) { return glGetUniformLocation(program, name); };
    GlShaderMgr::useProgObj(program);
    glUniform1i(uniform("texUnit0"), 0);
    glUniform1i(uniform("texUnit1"), 1);
    glUniform1i(uniform("texUnit2"), 2);
    glUniform2f(uniform("thetaCosCrease"), normalsCosine(request.ridgeAngleDeg),
                normalsCosine(request.valleyAngleDeg));
    glUniform4i(uniform("sampleAttrib"), mWidth, mHeight, request.maxSamples,
                static_cast<GLint>(request.edgeCounts.size()));
    glUniform1iv(uniform("objData"), static_cast<GLsizei>(mSlotRanges.size()), mSlotRanges.data());
    glUniform1iv(uniform("visPixels"), static_cast<GLsizei>(mVisiblePixels.size()), mVisiblePixels.data());
    // No edge is farther away than the image is large.
    glUniform1f(uniform("edgeSearchInterval"),
                static_cast<float>(std::min<unsigned int>(request.searchPixels, mWidth + mHeight)));
}

std::vector<GLuint> ContourPasses::queryNames(std::size_t count) {
    while (mQueries.size() < count) {
        mQueries.push_back(core::gl::Query::create());
    }
    std::vector<GLuint> names(count);
    std::transform(mQueries.begin(), mQueries.begin() + static_cast<std::ptrdiff_t>(count), names.begin(),
                   std::mem_fn(&core::gl::Query::id));
    return names;
}

void ContourPasses::readVisiblePixels(std::size_t count) {
    mVisiblePixels.resize(count);
    for (std::size_t target = 0; target < count; ++target) {
        GLint passed = 0;
        glGetQueryObjectivARB(mQueries[target].id(), GL_QUERY_RESULT_ARB, &passed);  // waits for stage 2
        mVisiblePixels[target] = std::max(passed / kEdgeWidth, 1);
    }
}

std::vector<SampleTexel> ContourPasses::readSamples(int columns, int rows) const {
    std::vector<SampleTexel> texels(static_cast<std::size_t>(columns) * rows);
    const core::gl::PixelStoreGuard pixelStore;
    const core::gl::FramebufferBindings callers = core::gl::boundFramebuffers();
    mFbo->bind();
    glPixelStorei(GL_PACK_ROW_LENGTH, columns);
    glReadBuffer(kSamplesAttachment);
    glReadPixels(0, 0, std::min(columns, mSampledBlock.width), std::min(rows, mSampledBlock.height),
                 GL_RGB_INTEGER_EXT, GL_UNSIGNED_INT, texels.data());
    core::gl::bindFramebuffers(callers);  // the read-back binds nothing that its caller sees
    return texels;
}

void ContourPasses::showEdgeImage(GLuint program) const {
    {
        const core::gl::DrawStateGuard callersState;
        GlFbo::disable();
        glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
        glDrawBuffer(GL_BACK);
        core::gl::setFlatView(mWidth, mHeight, -1, 1, -1, 1);
        GlShaderMgr::useProgObj(program);
        glClearColor(0.0f, 0.0f, 1.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        GlFbo::checkGlErrors("7.CP");

        bindToUnit(0, *mEdgeImage);
        glUniform1i(glGetUniformLocation(program, "texUnit0"), 0);
        glColor4f(1.0f, 1.0f, 1.0f, 0.0f);
        core::gl::drawQuad({-1, -1, 1, 1}, {0, 0, 1, 1}, -0.5);
        GlShaderMgr::resetProgObj();
        GlFbo::checkGlErrors("8.CP");
    }
    // It drew into the window, whose frame buffer it leaves bound.
    GlFbo::disable();
}

}  // namespace velnor::modelprojection::detail
