/*
 * Checks frame-buffer objects on a live OpenGL context: attaching and removing textures and render
 * buffers, the warning for a redundant attachment and the printing of pending errors. The fixture
 * first gives a volume texture and a depth buffer their storage, since an attachment without
 * storage leaves a frame buffer incomplete. The tests then read the attachments back through the
 * getters and compare messages word for word.
 */
#include <sstream>

#include <velnor/platform/corebase/gl/GlHandle.h>

#include "support/Capture.h"
#include "support/GlTest.h"

namespace velnor::tests {
namespace {

using cvprocess::GlFbo;

constexpr GLenum kFirst = GL_COLOR_ATTACHMENT0_EXT;

struct FrameBuffer : GlTest {
    FrameBuffer() {
        glBindTexture(GL_TEXTURE_3D, volume.id());
        // Level 0 has 8 slices and level 1 has 8 >> 1 = 4, so slice 5 exists only on level 0, and
        // slice 3 is the last of level 1.
        for (const int level : {0, 1}) {
            glTexImage3D(GL_TEXTURE_3D, level, GL_RGBA8, 8 >> level, 8 >> level, 8 >> level, 0, GL_RGBA,
                         GL_UNSIGNED_BYTE, nullptr);
        }
        glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, depth.id());
        glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_DEPTH_COMPONENT, 8, 8);
    }

    core::gl::Texture volume = core::gl::Texture::create();
    core::gl::RenderBuffer depth = core::gl::RenderBuffer::create();
    GlFbo fbo;
};

TEST_F(FrameBuffer, AttachesAndDetachesWithoutChangingWhatIsBound) {
    GlFbo other;
    GlFbo reader;  // an application that reads from another frame buffer than it draws into
    other.bind();
    const GLint bound = glInteger(GL_FRAMEBUFFER_BINDING_EXT);
    reader.bind();
    const GLint readBound = glInteger(GL_READ_FRAMEBUFFER_BINDING);
    // Moves only the draw binding back, so that the draw and read bindings differ. Code that saved
    // one name and restored it to both would fail the last two checks.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, bound);

    std::ostringstream complaint;
    EXPECT_FALSE(fbo.isValid(complaint));
    GLenum targets[] = {GL_TEXTURE_3D, GL_TEXTURE_3D};
    GLuint ids[] = {volume.id(), volume.id()};
    int slices[] = {2, 5};
    fbo.attachTextures(2, targets, ids, nullptr, nullptr, slices);
    fbo.attachRenderBuffer(depth.id(), GL_DEPTH_ATTACHMENT_EXT);
    // Must add nothing to the stream, which still holds the one complaint from the empty frame
    // buffer above.
    EXPECT_TRUE(fbo.isValid(complaint));
    EXPECT_EQ(complaint.str(),
              "CheckFramebufferStatus() ERROR:\n\tGL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT_EXT\n");
    EXPECT_EQ(fbo.getAttachedId(kFirst + 1), static_cast<GLint>(volume.id()));
    EXPECT_EQ(fbo.getAttachedZSlice(kFirst + 1), 5);

    EXPECT_EQ(errorsOf([&] { fbo.unattachAll(); }), "");
    EXPECT_EQ(fbo.getAttachedType(kFirst + 1), GL_NONE);
    // unattachAll() leaves the depth buffer in place; it has to be removed by its own call.
    EXPECT_EQ(fbo.getAttachedType(GL_DEPTH_ATTACHMENT_EXT), GL_RENDERBUFFER_EXT);
    fbo.unattach(GL_DEPTH_ATTACHMENT_EXT);
    EXPECT_EQ(fbo.getAttachedId(GL_DEPTH_ATTACHMENT_EXT), 0);
    EXPECT_EQ(glInteger(GL_FRAMEBUFFER_BINDING_EXT), bound);
    EXPECT_EQ(glInteger(GL_READ_FRAMEBUFFER_BINDING), readBound);
}

TEST_F(FrameBuffer, OnlyAnIdenticalAttachmentIsRedundant) {
    const auto attach = [&](int level, int slice) {
        return errorsOf([&] { fbo.attachTexture(GL_TEXTURE_3D, volume.id(), kFirst, level, slice); });
    };
    // Each step changes one value, first the level and then the slice, so a redundancy test that
    // compared only texture ids would fail here.
    for (const auto& [level, slice] : {std::pair(0, 0), std::pair(1, 0), std::pair(1, 3)}) {
        EXPECT_EQ(attach(level, slice), "");
        EXPECT_EQ(fbo.getAttachedMipLevel(kFirst), level);
        EXPECT_EQ(fbo.getAttachedZSlice(kFirst), slice);
    }
#ifdef NDEBUG
    EXPECT_EQ(attach(1, 3), "");
#else
    EXPECT_EQ(attach(1, 3), "GlFbo::AttachTexture PERFORMANCE WARNING:\n\tRedundant bind of texture (id = " +
                                std::to_string(volume.id()) +
                                ").\n\tHINT : Compile with -DNDEBUG to remove this warning.\n");
#endif
}

TEST_F(FrameBuffer, PendingErrorsArePrintedOnceWithTheirCheckpoint) {
    glEnable(0);
    EXPECT_EQ(errorsOf([] {
                  EXPECT_TRUE(GlFbo::checkGlErrors("here"));
                  EXPECT_FALSE(GlFbo::checkGlErrors("there"));
                  glLineWidth(-1.0f);
                  GlFbo::checkGlErrors(nullptr);
              }),
              "Error: invalid enumerant at here\nError: invalid value\n");
}

}  // namespace
}  // namespace velnor::tests
