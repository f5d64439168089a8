#pragma once

#include <string>

#include <opencv2/core/mat.hpp>

/// Windows and keys for one test process alone. Tests run in parallel, and would take each other's keyboard
/// focus on the display that they share.
namespace velnor::tests {

/// At the first call, starts an X server that ends with this process and makes it the one in DISPLAY.
void usePrivateDisplay();

/// Whether a window of that title is on the screen.
bool isWindowShown(const std::string& title);
/// What the screen shows of that window, in blue-green-red order.
cv::Mat screenshotOf(const std::string& title);
/// Asks the window to close, as a window manager does.
void requestClose(const std::string& title);

}  // namespace velnor::tests
