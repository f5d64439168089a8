/*
 * Wraps an OpenGL framebuffer object whose attachments can be changed and queried without
 * disturbing the caller's binding. Those operations hold a Guard, which binds the object on entry
 * and puts the previous draw and read bindings back on exit. Guards nest through a depth counter,
 * so methods can call one another freely and only the outermost one touches the binding. bind()
 * and disable() are the exceptions: they change the binding and leave it so.
 */
#include <GL/glew.h>

#include <iostream>

#include <velnor/cvprocess/gpuStdShaders/GlFbo.h>
#include <velnor/platform/corebase/gl/GlState.h>

namespace velnor::cvprocess {

namespace {

#ifdef NDEBUG
// As the left operand of `&&`, false here also skips the driver queries behind the check, and a
// repeated attachment is simply carried out again.
constexpr bool kWarnOfRedundancy = false;
#else
constexpr bool kWarnOfRedundancy = true;
#endif

constexpr const char* kRedundancyHint = "\tHINT : Compile with -DNDEBUG to remove this warning.";

const char* statusName(GLenum status) {
    switch (status) {
        case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT_EXT:
            return "GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT_EXT";
        case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT_EXT:
            return "GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT_EXT";
        case GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS_EXT:
            return "GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS_EXT";
        case GL_FRAMEBUFFER_INCOMPLETE_FORMATS_EXT:
            return "GL_FRAMEBUFFER_INCOMPLETE_FORMATS_EXT";
        case GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER_EXT:
            return "GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER_EXT";
        case GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER_EXT:
            return "GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER_EXT";
        case GL_FRAMEBUFFER_UNSUPPORTED_EXT:
            return "GL_FRAMEBUFFER_UNSUPPORTED_EXT";
        default:
            return "Unknown ERROR";
    }
}

bool isCubeFace(GLenum target) {
    // A range test suffices because OpenGL numbers the six face targets consecutively, from
    // positive X to negative Z.
    return target >= GL_TEXTURE_CUBE_MAP_POSITIVE_X && target <= GL_TEXTURE_CUBE_MAP_NEGATIVE_Z;
}

}  // namespace

// Ties the bind and unbind pair to a scope, so early returns restore the binding too. It holds a
// reference and must not outlive the object.
class GlFbo::Guard {
public:
    explicit Guard(GlFbo& fbo) : mFbo(fbo) { mFbo._guardedBind(); }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    ~Guard() { mFbo._guardedUnbind(); }

private:
    GlFbo& mFbo;
};

GlFbo::GlFbo() : mFboId(_generateFboId()) {
    const Guard guard(*this);  // OpenGL creates the object when it is first bound
}

GlFbo::~GlFbo() {
    // Needs a current OpenGL context. If the object is still bound there, OpenGL falls back to
    // framebuffer 0.
    glDeleteFramebuffersEXT(1, &mFboId);
}

void GlFbo::bind() {
    // GL_FRAMEBUFFER_EXT sets the draw and the read binding together.
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, mFboId);
}

void GlFbo::disable() {
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
}

void GlFbo::attachTexture(GLenum texTarget, GLuint texId, GLenum attachment, int mipLevel, int zSlice) {
    const Guard guard(*this);
    // Where warnings are on, a repeated attachment is reported and skipped, since the object
    // already holds exactly this image.
    if (kWarnOfRedundancy && holdsTexture(attachment, texTarget, texId, mipLevel, zSlice)) {
        std::cerr << "GlFbo::AttachTexture PERFORMANCE WARNING:\n"
                  << "\tRedundant bind of texture (id = " << texId << ").\n"
                  << kRedundancyHint << std::endl;
        return;
    }
    _framebufferTextureND(attachment, texTarget, texId, mipLevel, zSlice);
}

void GlFbo::attachTextures(int numTextures, GLenum* texTarget, GLuint* texId, GLenum* attachment,
                           int* mipLevel, int* zSlice) {
    for (int i = 0; i < numTextures; ++i) {
        // Null arrays select defaults: entry i goes to colour attachment i, at mip level 0 and
        // slice 0. The target and id arrays have no default and need `numTextures` entries.
        attachTexture(texTarget[i], texId[i], attachment ? attachment[i] : GL_COLOR_ATTACHMENT0_EXT + i,
                      mipLevel ? mipLevel[i] : 0, zSlice ? zSlice[i] : 0);
    }
}

void GlFbo::attachRenderBuffer(GLuint buffId, GLenum attachment) {
    const Guard guard(*this);
    if (kWarnOfRedundancy && holds(attachment, GL_RENDERBUFFER_EXT, buffId)) {
        std::cerr << "GlFbo::AttachRenderBuffer PERFORMANCE WARNING:\n"
                  << "\tRedundant bind of Renderbuffer (id = " << buffId << ")\n"
                  << kRedundancyHint << std::endl;
        return;
    }
    glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, attachment, GL_RENDERBUFFER_EXT, buffId);
}

void GlFbo::attachRenderBuffers(int numBuffers, GLuint* buffId, GLenum* attachment) {
    for (int i = 0; i < numBuffers; ++i) {
        attachRenderBuffer(buffId[i], attachment ? attachment[i] : GL_COLOR_ATTACHMENT0_EXT + i);
    }
}

void GlFbo::unattach(GLenum attachment) {
    const Guard guard(*this);
    // The kind of the attached object decides which call detaches it. An empty attachment point is
    // left alone.
    switch (getAttachedType(attachment)) {
        case GL_NONE:
            break;
        case GL_TEXTURE:
            // Attaching texture 0 detaches whatever is there; the target then has no influence.
            // The redundancy check does not stop it, because the id held is not 0.
            attachTexture(GL_TEXTURE_2D, 0, attachment, 0, 0);
            break;
        case GL_RENDERBUFFER_EXT:
            attachRenderBuffer(0, attachment);
            break;
        default:
            std::cerr << "GlFbo::unbind_attachment ERROR: Unknown attached resource type" << std::endl;
    }
}

void GlFbo::unattachAll() {
    // Covers the colour attachment points only; depth and stencil attachments stay.
    for (GLint i = 0, count = getMaxColorAttachments(); i < count; ++i) {
        unattach(GL_COLOR_ATTACHMENT0_EXT + i);
    }
}

bool GlFbo::isValid(std::ostream& ostr) {
    const Guard guard(*this);
    // Completeness is checked for the bound framebuffer, hence the guard. The stream receives text
    // only on failure.
    const GLenum status = glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT);
    if (status != GL_FRAMEBUFFER_COMPLETE_EXT) {
        ostr << "CheckFramebufferStatus() ERROR:\n\t" << statusName(status) << std::endl;
    }
    return status == GL_FRAMEBUFFER_COMPLETE_EXT;
}

GLint GlFbo::getAttachedType(GLenum attachment) {
    return query(attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE_EXT);
}

GLint GlFbo::getAttachedId(GLenum attachment) {
    // Spans both queries, so the object is bound once rather than once for each.
    const Guard guard(*this);
    // The type is asked first because OpenGL may raise an error when an empty attachment point is
    // queried for anything else.
    return getAttachedType(attachment) == GL_NONE
               ? 0
               : query(attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME_EXT);
}

GLint GlFbo::getAttachedMipLevel(GLenum attachment) {
    return queryTexture(attachment, GL_FRAMEBUFFER_ATTACHMENT_TEXTURE_LEVEL_EXT);
}

GLint GlFbo::getAttachedCubeFace(GLenum attachment) {
    return queryTexture(attachment, GL_FRAMEBUFFER_ATTACHMENT_TEXTURE_CUBE_MAP_FACE_EXT);
}

GLint GlFbo::getAttachedZSlice(GLenum attachment) {
    return queryTexture(attachment, GL_FRAMEBUFFER_ATTACHMENT_TEXTURE_3D_ZOFFSET_EXT);
}

GLint GlFbo::getMaxColorAttachments() {
    return core::gl::getInteger(GL_MAX_COLOR_ATTACHMENTS_EXT);
}

bool GlFbo::checkGlErrors(const char* where) {
    bool found = false;
    // Each call returns and clears one recorded error, and several can be pending, so the loop
    // runs until none is left. The errors may stem from any earlier OpenGL call; `where` tells
    // where they were noticed.
    for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError()) {
        found = true;
        std::cerr << "Error: ";
        // gluErrorString() returns null for a code it does not know; the number is printed then.
        if (const GLubyte* text = gluErrorString(error)) {
            std::cerr << text;
        } else {
            std::cerr << error << '\n';
        }
        if (where) {
            std::cerr << " at " << where;
        }
        std::cerr << std::endl;
    }
    return found;
}

GLuint GlFbo::_generateFboId() {
    GLuint id = 0;
    glGenFramebuffersEXT(1, &id);
    return id;
}

void GlFbo::_guardedBind() {
    // Only the outermost guard saves the bindings. A nested one would record this object itself
    // and lose the caller's.
    if (mGuardDepth++ == 0) {
        const auto [draw, read] = core::gl::boundFramebuffers();
        mSavedFboId = draw;
        mSavedReadFboId = read;
        // Skips the bind when the object is already bound for both drawing and reading.
        if (!isBoundAtStart()) {
            bind();
        }
    }
}

void GlFbo::_guardedUnbind() {
    // The saved ids stay unchanged while guards are nested, so this reaches the same answer as on
    // entry: what was not rebound is not restored.
    if (--mGuardDepth == 0 && !isBoundAtStart()) {
        core::gl::bindFramebuffers({mSavedFboId, mSavedReadFboId});
    }
}

bool GlFbo::isBoundAtStart() const {
    // Both bindings must match. If the object was bound for drawing only, it is bound fully and
    // the separate read binding is restored later.
    return mSavedFboId == mFboId && mSavedReadFboId == mFboId;
}

void GlFbo::_framebufferTextureND(GLenum attachment, GLenum texTarget, GLuint texId, int mipLevel,
                                  int zSlice) {
    if (texTarget == GL_TEXTURE_1D) {
        glFramebufferTexture1DEXT(GL_FRAMEBUFFER_EXT, attachment, texTarget, texId, mipLevel);
    } else if (texTarget == GL_TEXTURE_3D) {
        glFramebufferTexture3DEXT(GL_FRAMEBUFFER_EXT, attachment, texTarget, texId, mipLevel, zSlice);
    } else {
        // Takes the remaining targets, such as 2D textures, rectangle textures and single cube
        // faces. `zSlice` matters for 3D textures alone.
        glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, attachment, texTarget, texId, mipLevel);
    }
}

GLint GlFbo::query(GLenum attachment, GLenum parameter) {
    const Guard guard(*this);
    GLint value = 0;
    glGetFramebufferAttachmentParameterivEXT(GL_FRAMEBUFFER_EXT, attachment, parameter, &value);
    return value;
}

GLint GlFbo::queryTexture(GLenum attachment, GLenum parameter) {
    const Guard guard(*this);
    // Level, face and slice exist for textures only; asking for them on a render buffer or an
    // empty point is an OpenGL error, so the answer there is 0.
    return getAttachedType(attachment) == GL_TEXTURE ? query(attachment, parameter) : 0;
}

bool GlFbo::holds(GLenum attachment, GLint type, GLuint id) {
    // Textures and render buffers are numbered independently, so the id alone does not tell.
    return static_cast<GLuint>(getAttachedId(attachment)) == id &&
           (id == 0 || getAttachedType(attachment) == type);
}

bool GlFbo::holdsTexture(GLenum attachment, GLenum texTarget, GLuint texId, int mipLevel, int zSlice) {
    // Slice and face are compared only for targets that have them. One cube map has a single id
    // for its six faces, so the id alone would take another face for the same image.
    return holds(attachment, GL_TEXTURE, texId) && getAttachedMipLevel(attachment) == mipLevel &&
           (texTarget != GL_TEXTURE_3D || getAttachedZSlice(attachment) == zSlice) &&
           (!isCubeFace(texTarget) || static_cast<GLenum>(getAttachedCubeFace(attachment)) == texTarget);
}

}  // namespace velnor::cvprocess
