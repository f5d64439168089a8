#pragma once

#include <memory>

#include <velnor/cvprocess/gpuStdShaders/GlFbo.h>
#include <velnor/platform/corebase/TextureGpu.h>

/// The off-screen buffers of the renderer, the back-projection and the visibility check.
namespace velnor::modelprojection::detail {

void attach(cvprocess::GlFbo& fbo, const core::cvdata::TextureGpu& texture, GLenum attachment);

/// A new depth buffer, attached to `fbo`. The render buffer bound before is bound again.
core::gl::RenderBuffer attachDepthBuffer(cvprocess::GlFbo& fbo, int width, int height);

/// A 24-bit 2-D texture from which a shader reads the stored depth.
std::unique_ptr<core::cvdata::TextureGpu> makeDepthTexture(int width, int height);

/// Binds a texture to a unit, which is the active one afterwards.
void bindToUnit(int unit, const core::cvdata::TextureGpu& texture);

}  // namespace velnor::modelprojection::detail
