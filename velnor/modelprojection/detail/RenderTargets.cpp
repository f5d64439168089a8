/*
 * Small helpers that create depth storage, attach it or a texture to a frame buffer object, and
 * bind textures for the shaders to read.
 */
#include <GL/glew.h>

#include <velnor/modelprojection/detail/RenderTargets.h>
#include <velnor/platform/corebase/gl/GlState.h>

namespace velnor::modelprojection::detail {

using core::cvdata::TextureGpu;

void attach(cvprocess::GlFbo& fbo, const TextureGpu& texture, GLenum attachment) {
    fbo.attachTexture(texture.getTexTargetType(), texture.getTexId(), attachment, 0, 0);
}

core::gl::RenderBuffer attachDepthBuffer(cvprocess::GlFbo& fbo, int width, int height) {
    auto buffer = core::gl::RenderBuffer::create();
    // No attribute group holds the render-buffer binding, and it is the application's.
    const GLint callersBuffer = core::gl::getInteger(GL_RENDERBUFFER_BINDING_EXT);
    // The storage call acts on whatever render buffer is bound, so the new one is bound just for
    // that. Attaching goes by id and can follow after the old binding is back. The unsized depth
    // format leaves the precision to the driver.
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, buffer.id());
    glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_DEPTH_COMPONENT, width, height);
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, callersBuffer);
    fbo.attachRenderBuffer(buffer.id(), GL_DEPTH_ATTACHMENT_EXT);
    return buffer;
}

std::unique_ptr<TextureGpu> makeDepthTexture(int width, int height) {
    // A new depth texture compares nothing and is read as a luminance.
    return std::make_unique<TextureGpu>(width, height, GL_FLOAT, GL_DEPTH_COMPONENT, GL_DEPTH_COMPONENT24,
                                        GL_TEXTURE_2D);
}

void bindToUnit(int unit, const TextureGpu& texture) {
    // The unit has to be chosen first, since glBindTexture() changes the active unit only.
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(texture.getTexTargetType(), texture.getTexId());
}

}  // namespace velnor::modelprojection::detail
