// Each test opens contexts of its own, in a child process.

#include <cstdlib>
#include <iostream>

#include <velnor/core/SystemManager.h>
#include <velnor/cvprocess/gpuStdShaders/GpuStdShaders.h>

#include "support/Capture.h"

/// Keeps the driver loaded when a child exits in the middle of the set-up, so that the leak checker can still
/// tell that a block is the driver's.
extern "C" int dlclose(void*) noexcept {
    return 0;
}

namespace velnor::tests {
namespace {

using ::testing::ExitedWithCode;
using ::testing::HasSubstr;

class Context : public ::testing::Test {
protected:
    Context() { GTEST_FLAG_SET(death_test_style, "threadsafe"); }

    /// Returns what was printed. Mesa reads `variable` to pose as a lesser driver.
    static std::string open(bool checkCaps, const char* variable = nullptr, const std::string& value = "") {
        if (variable) {
            setenv(variable, value.c_str(), 1);
        }
        return outputOf(
            [&] { core::SystemManager::instance().initOpenGLContext(64, 48, 0, 0, "test", checkCaps); });
    }

    static std::string openWithout(const std::string& extension, bool checkCaps) {
        return open(checkCaps, "MESA_EXTENSION_OVERRIDE", "-" + extension);
    }
};

TEST_F(Context, ReportsTheLimitsOnlyWhenItChecksThem) {
    const auto openTwice = [] {
        const std::string unchecked = open(false);
        std::cerr << unchecked << open(true);
        std::_Exit(0);
    };
    EXPECT_EXIT(openTwice(), ExitedWithCode(0),
                "(Using GLEW version: [0-9.]+\n){2}GPU Vendor: [^\n]+\nGL_TEXTURE_RECTANGLE_ARB\n"
                "GL_MAX_RECTANGLE_TEXTURE_SIZE_EXT: [0-9]+x[0-9]+\nGL_ARB_vertex_buffer_object\n"
                "(GL_[A-Z]+_geometry_shader4\n)?(GL_MAX_[A-Z_]+:[\t ]+[1-9][0-9]*\n){8}$");
}

// Mesa cannot be made to hide frame-buffer objects alone.
TEST_F(Context, AMissingCapabilityEndsTheProcess) {
    EXPECT_EXIT(openWithout("GL_ARB_vertex_shader", true), ExitedWithCode(255),
                HasSubstr("ERROR: GPU does not support required Shader capabilities.\n"));
    EXPECT_EXIT(openWithout("GL_ARB_texture_rectangle", true), ExitedWithCode(255),
                HasSubstr("GL_ARB_texture_rectangle is not supported\n"));
}

TEST_F(Context, UncheckedItLeavesTheComplaintToTheFilters) {
    EXPECT_EXIT((openWithout("GL_ARB_texture_rectangle", false), cvprocess::GpuStdShaders(false)),
                ExitedWithCode(255),
                HasSubstr("ERROR: GL_ARB_texture_rectangle not available or GLEW >= 1.4.0 required!\n"));
    EXPECT_EXIT((open(false, "MESA_GL_VERSION_OVERRIDE", "1.5"), cvprocess::GlShaderMgr()), ExitedWithCode(1),
                HasSubstr("ERROR: OpenGL 2.0 not found.\n"));
}

}  // namespace
}  // namespace velnor::tests
