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

/// The content of a texture, read without TextureGpu, as an OpenCV matrix of `type` with red first.
cv::Mat texelsOf(const core::cvdata::TextureGpu& texture, int type);

/// Leaves OpenGL in a state in which nothing would be drawn correctly.
void spoilGlState();

GLint glInteger(GLenum name);

}  // namespace velnor::tests
