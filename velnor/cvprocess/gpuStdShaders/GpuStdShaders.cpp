/*
 * Runs a fragment program over one or two source textures and draws into a destination texture
 * through a frame-buffer object. The order is fixed: buildProgram() sets the program and a new
 * current object, prepareExecution() attaches the textures and notes their sizes, and execute()
 * sets up the state, calls a display list and cleans up. The list holds the quads with their
 * coordinates, so a change of a texture size or of the regions marks it invalid, and the next run
 * compiles it again.
 */
#include <GL/glew.h>

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <iostream>

#include <velnor/cvprocess/gpuStdShaders/GpuStdShaders.h>

namespace velnor::cvprocess {

using core::cvdata::TextureGpu;

namespace {

constexpr GLenum kFirstSource = GL_COLOR_ATTACHMENT0_EXT;
constexpr GLenum kDestination = GL_COLOR_ATTACHMENT1_EXT;
constexpr GLenum kSecondSource = GL_COLOR_ATTACHMENT2_EXT;
// The name that makes getGlFbo() create a new object on each request instead of looking one up.
constexpr const char* kEnforceNew = "_ENFORCE_NEW_";

// Leaves `unit` active, so the last source enabled decides which unit is active afterwards.
void enableSource(GLenum unit, const TextureGpu& source) {
    glActiveTexture(unit);
    glBindTexture(source.getTexTargetType(), source.getTexId());
    glEnable(source.getTexTargetType());
}

}  // namespace

// mSelf owns only a pointer to this object, not the object. Its lifetime is the point:
// borrowGlFbo() watches it to learn whether the lender still exists.
GpuStdShaders::GpuStdShaders(bool additionalInput)
    : mAdditionalInput(additionalInput), mSelf(std::make_shared<GpuStdShaders*>(this)) {
    if (!glewIsSupported("GL_ARB_texture_rectangle")) {
        std::cerr << "ERROR: GL_ARB_texture_rectangle not available or GLEW >= 1.4.0 required!" << std::endl;
        std::exit(-1);
    }
    std::cout << "GL_ARB_texture_rectangle : present" << std::endl;
    mGlShaderMgr = std::make_unique<GlShaderMgr>();
}

// The textures belong to others, so the objects let go of them before the map destroys the
// objects. This needs the context.
GpuStdShaders::~GpuStdShaders() {
    for (const auto& [key, fbo] : mFboMap) {
        fbo->unattachAll();
    }
}

void GpuStdShaders::execute() {
    runStages([this] { callDisplayList(); });
}

// The corners serve as destination and as source coordinates alike, so a region is copied to the
// same place. With at least one region, the rest of the destination is not drawn.
void GpuStdShaders::addROI(int x0, int y0, int x1, int y1) {
    mROIs.push_back({x0, y0, x1, y1});
    mDisplayListValid = false;
}

void GpuStdShaders::resetROIs() {
    mROIs.clear();
    mDisplayListValid = false;
}

// Needs a current frame-buffer object and a built program. Only the addresses of the textures are
// kept, so both must live until execute() is done.
void GpuStdShaders::prepareExecution(TextureGpu& src, TextureGpu& dst) {
    assert(!mAdditionalInput && "wrong init");
    assert((mCurrentFbo != __null) && "ERROR: No current FBO is available!");
    attachSource(src, dst, kFirstSource);
    attach(dst, kDestination);
    mCurrentFbo->isValid(std::cerr);

    mSrcTex1 = &src;
    mDstTex1 = &dst;
    takeSize(src, mXresSrcTex1, mYresSrcTex1);
    takeSize(dst, mXresDstTex1, mYresDstTex1);
    mCurrentFbo->isValid(std::cerr);
    // Locations belong to one program, so after another buildProgram() this has to be called again
    // before execute().
    mTexUnit0Loc = uniformLocation("texUnit0");
}

void GpuStdShaders::prepareExecution(TextureGpu& src1, TextureGpu& src2, TextureGpu& dst) {
    assert(mAdditionalInput && "wrong init");
    assert((mCurrentFbo != __null) && "ERROR: No current FBO is available!");
    attachSource(src1, dst, kFirstSource);
    attachSource(src2, dst, kSecondSource);
    attach(dst, kDestination);
    mCurrentFbo->isValid(std::cerr);

    mSrcTex1 = &src1;
    mSrcTex2 = &src2;
    mDstTex1 = &dst;
    takeSize(src1, mXresSrcTex1, mYresSrcTex1);
    takeSize(src2, mXresSrcTex2, mYresSrcTex2);
    takeSize(dst, mXresDstTex1, mYresDstTex1);
    mTexUnit0Loc = uniformLocation("texUnit0");
    mTexUnit1Loc = uniformLocation("texUnit1");
}

void GpuStdShaders::prepareDisplayList() {
    compileDisplayList([this] {
        for (const auto& [x0, y0, x1, y1] : mROIs) {
            core::gl::drawQuad({x0, y0, x1, y1}, {x0, y0, x1, y1});
        }
        // Without regions one quad maps the whole first source onto the whole destination: from
        // 640x480 to 320x240, each destination pixel advances two texels in each direction.
        if (mROIs.empty()) {
            core::gl::drawQuad({0, 0, mXresDstTex1, mYresDstTex1}, {0, 0, mXresSrcTex1, mYresSrcTex1});
        }
    });
}

// One unit of the view is one destination pixel, which is what the quads in the display list count
// in.
void GpuStdShaders::setGlOne2OneTexelMapping() {
    core::gl::setFlatView(mXresDstTex1, mYresDstTex1, 0, mXresDstTex1, 0, mYresDstTex1);
}

void GpuStdShaders::executeInitStage() {
    assert((this->mSrcTex1) && (this->mDstTex1) && "ERROR: prepareExecution() not called before execute()");
    // Saved before anything below changes the state, so that the clean-up can give back what the
    // caller had.
    mCallersState.emplace();
    GlFbo::checkGlErrors("0.CP GpuStdShaders");
    if (!mDisplayListValid) {
        prepareDisplayList();
    }
    GlFbo::checkGlErrors("1.CP GpuStdShaders");

    mCurrentFbo->bind();
    // The draw buffer is part of the bound frame-buffer object's state, so bind() has to come
    // first.
    glDrawBuffer(kDestination);
    GlFbo::checkGlErrors("2.CP GpuStdShaders");

    enableSource(GL_TEXTURE0, *mSrcTex1);
    if (mAdditionalInput) {
        enableSource(GL_TEXTURE1, *mSrcTex2);
    }
    GlFbo::checkGlErrors("3.CP GpuStdShaders");

    GlShaderMgr::useProgObj(mProgObj);
    GlFbo::checkGlErrors("4.CP GpuStdShaders");

    // glUniform1i() writes to the program in use, so this must follow useProgObj(). A location of
    // -1, for a uniform the program does not use, is ignored.
    glUniform1i(mTexUnit0Loc, 0);
    if (mAdditionalInput) {
        glUniform1i(mTexUnit1Loc, 1);
    }
    setGlOne2OneTexelMapping();
    GlFbo::checkGlErrors("5.CP GpuStdShaders");
}

void GpuStdShaders::executeCleanUpStage() const {
    // Waits until OpenGL has carried out the drawing, so the destination is complete when
    // execute() returns.
    glFinish();
    mCallersState.reset();  // which also switches the sources' targets off again, as the caller had them

    // What a run leaves set. The viewport, the matrices and the texture bindings were not given back.
    mCurrentFbo->bind();
    glDisable(GL_DEPTH_TEST);
    GlShaderMgr::resetProgObj();
    // The same unit that executeInitStage() made active last.
    glActiveTexture(mAdditionalInput ? GL_TEXTURE1 : GL_TEXTURE0);
}

void GpuStdShaders::runStages(const std::function<void()>& draw) {
    try {
        executeInitStage();
        draw();
        executeCleanUpStage();
    } catch (...) {
        // If a stage throws, the clean-up stage is skipped, but the caller's state is still given
        // back before the exception goes on.
        mCallersState.reset();
        throw;
    }
}

GlFbo* GpuStdShaders::getGlFbo(const std::string& name, int id) {
    std::string key = name + std::to_string(id);
    if (name == kEnforceNew) {
        do {  // without a separator, request 1 for id 10 and request 11 for id 0 spell the same key
            key = name + std::to_string(mFboCounter++) + std::to_string(id);
        } while (mFboMap.count(key) != 0);
    }
    // A new key gets an empty pointer, filled just below. The map owns the object, and the
    // returned pointer is valid until deleteGlFbo() or the end of this object.
    std::unique_ptr<GlFbo>& fbo = mFboMap[key];
    if (!fbo) {
        fbo = std::make_unique<GlFbo>();
    }
    mCurrentFbo = fbo.get();
    return mCurrentFbo;
}

// The deleter goes through the map, which owns the object. If the lender is gone, so is its map
// with the object, and the deleter does nothing. The borrowed object also becomes the current one.
GpuStdShaders::BorrowedFbo GpuStdShaders::borrowGlFbo(int id) {
    return {getGlFbo(kEnforceNew, id), [lender = std::weak_ptr(mSelf)](GlFbo* fbo) {
                if (const auto self = lender.lock()) {
                    (*self)->deleteGlFbo(fbo);
                }
            }};
}

void GpuStdShaders::buildProgram(const std::string& key, const std::string& fragmentSource) {
    buildProgram(key, {{GL_FRAGMENT_SHADER, fragmentSource}}, nullptr);
}

void GpuStdShaders::buildProgram(const std::string& key, const std::vector<GlShaderMgr::Stage>& stages,
                                 const char* fragmentOutput) {
    // Each build gets its own frame-buffer object, even if the key is known and the program is
    // reused.
    getGlFbo(kEnforceNew, 0);
    mProgObj = mGlShaderMgr->buildProgram(key, stages, fragmentOutput);
}

GLint GpuStdShaders::uniformLocation(const std::string& name) const {
    return glGetUniformLocation(mProgObj, name.c_str());
}

// define("N", 3) gives "#define N 3" and a line break, so several can be strung together in front
// of a source.
std::string GpuStdShaders::define(const std::string& name, int value) {
    return "#define " + name + " " + std::to_string(value) + "\n";
}

void GpuStdShaders::compileDisplayList(const std::function<void()>& draw) {
    mDisplayList = core::gl::compileList(draw);
    // Set last, so that a throwing `draw` leaves the list marked as it was and the next run tries
    // again.
    mDisplayListValid = true;
}

void GpuStdShaders::callDisplayList() const {
    glCallList(mDisplayList.id());
}

// Attaches only on a change, for which the id alone is no proof, since OpenGL reuses the ids of
// deleted textures. If id 5 with serial 7 was deleted and a new texture has id 5 with serial 8,
// the ids agree but the serials differ, and it is attached anew. The id check notices another
// current object or a detached texture.
void GpuStdShaders::attach(const TextureGpu& texture, GLenum attachment) {
    std::uint64_t& serial = mAttachedSerials[attachment];
    if (serial != texture.serial() ||
        static_cast<GLuint>(mCurrentFbo->getAttachedId(attachment)) != texture.getTexId()) {
        mCurrentFbo->unattach(attachment);  // it may hold a deleted texture that had the same id
        mCurrentFbo->attachTexture(texture.getTexTargetType(), texture.getTexId(), attachment, 0, 0);
        serial = texture.serial();
    } else if (mAttachesEveryTime) {
        mCurrentFbo->attachTexture(texture.getTexTargetType(), texture.getTexId(), attachment, 0, 0);
    }
}

// With a 320x240 source and a 640x480 destination, attaching the source would limit drawing to
// 320x240. It is then left out and only bound for sampling, in executeInitStage().
void GpuStdShaders::attachSource(const TextureGpu& source, const TextureGpu& destination, GLenum attachment) {
    // A frame-buffer object draws only where all its attachments overlap.
    if (source.width() >= destination.width() && source.height() >= destination.height()) {
        attach(source, attachment);
    } else {
        // Removes what an earlier, larger source may have left there. The attached id then reads
        // 0, so attach() works again later, even for a texture with the same serial.
        mCurrentFbo->unattach(attachment);
    }
}

// The sizes are compiled into the display list as numbers, so it is dropped on a change, and kept
// if the sizes stay the same.
void GpuStdShaders::takeSize(const TextureGpu& texture, int& width, int& height) {
    if (width != texture.width() || height != texture.height()) {
        width = texture.width();
        height = texture.height();
        mDisplayListValid = false;
    }
}

void GpuStdShaders::deleteGlFbo(const GlFbo* fbo) {
    // Without this the pointer would dangle. Another getGlFbo() or buildProgram() must then come
    // before the next prepareExecution().
    if (mCurrentFbo == fbo) {
        mCurrentFbo = nullptr;
    }
    // `fbo` must be in the map, as erase() does not accept the end iterator. Erasing the entry
    // destroys the object.
    mFboMap.erase(std::find_if(mFboMap.begin(), mFboMap.end(),
                               [&](const auto& entry) { return entry.second.get() == fbo; }));
}

}  // namespace velnor::cvprocess
