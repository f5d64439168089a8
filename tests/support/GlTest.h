#pragma once

#include <GL/glew.h>

#include <gtest/gtest.h>

#include <velnor/cvprocess/gpuStdShaders/GlFbo.h>
#include <velnor/platform/corebase/TextureGpu.h>

namespace velnor::tests {

/// A test on the process's one OpenGL context. It fails if it leaves an OpenGL error or an OpenGL name
/// behind. Its death tests run in a fresh process, because a forked child cannot use the context.
class GlTest : public ::testing::Test {
protected:
    GlTest();
    ~GlTest() override;

private:
    int mNamesBefore;
};

/// Level 0 of a texture of `size` on `target`, read without TextureGpu, as an OpenCV matrix of `type` with
/// red first and the texture's first row as row 0.
cv::Mat texelsOf(GLenum target, GLuint texture, cv::Size size, int type);
/// The same of a TextureGpu.
cv::Mat texelsOf(const core::cvdata::TextureGpu& texture, int type);

/// Leaves OpenGL in a state in which nothing would be drawn correctly.
void spoilGlState();

GLint glInteger(GLenum name);

}  // namespace velnor::tests
