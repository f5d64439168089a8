/*
 * Checks a filter that turns an unsigned integer texture into floats, or shows it in the current
 * window. Texture mode is compared through the destination's texels and screen mode through what
 * the X server reports for the window. Whether prepareExecution() is given a destination selects
 * the mode, and execute() is accepted in texture mode alone. Further tests see that the
 * application's GL state is given back and that showing without a source is reported.
 */
#include <chrono>
#include <thread>

#include <velnor/core/Exception.h>
#include <velnor/cvprocess/gpuStdShaders/DebugUInt2Float.h>

#include "support/Capture.h"
#include "support/GlTest.h"
#include "support/Images.h"

// Last, because X11 defines macros with everyday names.
#include <GL/glx.h>

namespace velnor::tests {
namespace {

using core::cvdata::TextureGpu;

/// What the X server shows of the current window, red first; empty while the window is not on the screen.
cv::Mat3b screenshot() {
    Display* display = glXGetCurrentDisplay();
    const Window window = glXGetCurrentDrawable();
    XWindowAttributes attributes;
    XGetWindowAttributes(display, window, &attributes);
    // XGetImage raises an X error for a window that is not viewable, so the state is looked at
    // first.
    if (attributes.map_state != IsViewable) {
        return {};
    }
    cv::Mat3b pixels(attributes.height, attributes.width);
    XImage* image = XGetImage(display, window, 0, 0, pixels.cols, pixels.rows, AllPlanes, ZPixmap);
    for (int y = 0; y < pixels.rows; ++y) {
        for (int x = 0; x < pixels.cols; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            // Red sits in bits 16 to 23, green in 8 to 15 and blue in 0 to 7; the conversion to a
            // byte drops the higher bits. 0x123456 becomes 0x12, 0x34, 0x56.
            pixels(y, x) = cv::Vec3b(pixel >> 16, pixel >> 8, pixel);
        }
    }
    XDestroyImage(image);
    return pixels;
}

using IntegerDisplay = GlTest;

TEST_F(IntegerDisplay, TextureModeDividesBy65535) {
    const RandomImage image(37, 23, Image::RGBA, Image::DEPTH_16U);
    TextureGpu source(image, GL_RGBA32UI_EXT, GL_TEXTURE_RECTANGLE_ARB);
    TextureGpu destination(37, 23, GL_FLOAT, GL_RGBA, GL_RGBA32F_ARB, GL_TEXTURE_RECTANGLE_ARB);
    cvprocess::DebugUInt2Float filter;
    EXPECT_EQ(errorsOf([&] { filter.prepareExecution(source, destination); }), "");
#ifndef NDEBUG
    EXPECT_THAT(errorsOf([&] { filter.prepareExecution(source, destination); }),
                ::testing::HasSubstr("edundant"));
#endif
    spoilGlState();
    filter.execute();

    cv::Mat expected;
    image.mat().convertTo(expected, CV_32F, 1.0 / 65535);
    EXPECT_LT(maxDifference(texelsOf(destination, CV_32FC4), expected), 1e-6);
}

TEST_F(IntegerDisplay, ScreenModeShowsTheSourceInAWindowOfItsSize) {
    cvprocess::DebugUInt2Float filter;
    // Hidden, and clear of the windows of tests that run at the same time.
    XUnmapWindow(glXGetCurrentDisplay(), glXGetCurrentDrawable());
    XMoveWindow(glXGetCurrentDisplay(), glXGetCurrentDrawable(), 660, 20);
    for (const cv::Size size : {cv::Size(320, 240), cv::Size(201, 555)}) {
        const RandomImage image(size.width, size.height, Image::RGB, Image::DEPTH_16U);
        TextureGpu source(image, GL_RGBA16UI_EXT, GL_TEXTURE_RECTANGLE_ARB);
        cv::Mat expected;
        image.mat().convertTo(expected, CV_8U, 255.0 / 65535);
        // GL puts the first row at the bottom, while the screenshot starts at the top.
        cv::flip(expected, expected, 0);

        filter.prepareExecution(source);
        spoilGlState();
        filter.outputToScreen();
        const auto isShown = [&] {
            const cv::Mat shown = screenshot();
            // The size is compared first, since the window may be off the screen or still have its
            // earlier size, and pixels can be compared just between equal sizes.
            return shown.size() == size && maxDifference(shown, expected) <= 1;
        };
        for (int attempt = 0; attempt < 20 && !isShown(); ++attempt) {  // a window manager takes its time
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            // Draws again on each attempt, because what was drawn before the window appeared or
            // changed size may be lost. Twenty waits of 100 ms give it about two seconds.
            filter.outputToScreen();
        }
        EXPECT_TRUE(isShown()) << size;
        EXPECT_EQ(glInteger(GL_CURRENT_PROGRAM), 0);
    }
}

TEST_F(IntegerDisplay, ScreenModeGivesBackTheViewAndTheTexturesOfTheApplication) {
    cvprocess::DebugUInt2Float filter;
    XUnmapWindow(glXGetCurrentDisplay(), glXGetCurrentDrawable());
    XMoveWindow(glXGetCurrentDisplay(), glXGetCurrentDrawable(), 1000, 600);
    TextureGpu source(RandomImage(40, 30, Image::RGB, Image::DEPTH_16U), GL_RGBA16UI_EXT,
                      GL_TEXTURE_RECTANGLE_ARB);
    const core::gl::Texture own = core::gl::Texture::create();
    glActiveTexture(GL_TEXTURE0);
    // The texture is bound to unit 0 while unit 1 is left active, so both the binding and the
    // choice of unit must be restored.
    glBindTexture(GL_TEXTURE_RECTANGLE_ARB, own.id());
    glActiveTexture(GL_TEXTURE1);
    glViewport(3, 4, 50, 60);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslated(1, 2, 3);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 7, 0, 9, -2, 5);
    const auto read = [] {
        // The viewport goes to index 0, the projection to 4 and the model view to 20; the matrix
        // mode, the active unit and unit 0's texture are appended.
        std::vector<double> state(4 + 16 + 16);
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        std::copy(viewport, viewport + 4, state.begin());
        glGetDoublev(GL_PROJECTION_MATRIX, &state[4]);
        glGetDoublev(GL_MODELVIEW_MATRIX, &state[20]);
        for (const GLenum name : {GL_MATRIX_MODE, GL_ACTIVE_TEXTURE}) {
            state.push_back(glInteger(name));
        }
        glActiveTexture(GL_TEXTURE0);
        state.push_back(glInteger(GL_TEXTURE_BINDING_RECTANGLE_ARB));
        // The binding has just been appended, so the active unit is now the last entry but one.
        // Putting it back keeps the reading from changing what it reads.
        glActiveTexture(static_cast<GLenum>(state[state.size() - 2]));
        return state;
    };
    const std::vector<double> before = read();

    filter.prepareExecution(source);
    filter.outputToScreen();
    EXPECT_THAT(read(), ::testing::ElementsAreArray(before));
    EXPECT_EQ(glInteger(GL_DRAW_FRAMEBUFFER_BINDING), 0);
    EXPECT_EQ(glInteger(GL_CURRENT_PROGRAM), 0);
    glActiveTexture(GL_TEXTURE0);
    glMatrixMode(GL_MODELVIEW);
}

TEST_F(IntegerDisplay, ExecuteBelongsToTextureMode) {
    TextureGpu source(8, 8, GL_UNSIGNED_INT, GL_RGBA, GL_RGBA32UI_EXT, GL_TEXTURE_RECTANGLE_ARB);
    TextureGpu destination(8, 8, GL_FLOAT, GL_RGBA, GL_RGBA32F_ARB, GL_TEXTURE_RECTANGLE_ARB);
    cvprocess::DebugUInt2Float filter;
    filter.prepareExecution(source);
    EXPECT_ASSERTION(filter.execute(), "!outputToScreenEnabled");
    // Giving a destination switches the filter back to texture mode, and execute() works again.
    filter.prepareExecution(source, destination);
    filter.execute();
}

TEST_F(IntegerDisplay, ShowingBeforeThereIsASourceIsAnError) {
    cvprocess::DebugUInt2Float filter;
    EXPECT_THROW_MESSAGE(filter.outputToScreen(), core::Exception,
                         "ERROR: There is no source to show: prepareExecution() has not been called!");
}

}  // namespace
}  // namespace velnor::tests
