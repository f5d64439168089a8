#include <memory>

#include <opencv2/highgui.hpp>

#include <velnor/detector/detail/Keyboard.h>

// Last, because its macros clash with names in OpenCV.
#include <X11/XKBlib.h>

namespace velnor::detector::detail {

namespace {

bool typesCapitals(Display* display) {
    XkbStateRec state{};
    XkbGetState(display, XkbUseCoreKbd, &state);
    return ((state.mods & ShiftMask) != 0) != ((state.mods & LockMask) != 0);
}

bool isOpen(const std::string& window) {
    const double visible = cv::getWindowProperty(window, cv::WND_PROP_VISIBLE);
    // A back end that does not know about visibility answers -1, as it does about any closed window.
    return visible < 0.0 ? cv::getWindowProperty(window, cv::WND_PROP_AUTOSIZE) >= 0.0 : visible > 0.0;
}

}  // namespace

Keyboard::Keyboard() {
    if (Display* opened = XOpenDisplay(nullptr)) {
        mTypesCapitals = [display = std::shared_ptr<Display>(opened, XCloseDisplay)] {
            return typesCapitals(display.get());
        };
    }
}

std::optional<int> Keyboard::waitForKey(const std::string& window) const {
    constexpr int kPollMs = 50;  // a wait without limit would outlast the window
    int code = -1;
    while ((code = cv::waitKeyEx(kPollMs)) == -1) {
        if (!isOpen(window)) {
            return std::nullopt;
        }
    }
    const int key = code & 0xff;
    const bool capital = key >= 'a' && key <= 'z' && mTypesCapitals && mTypesCapitals();
    return capital ? key - 'a' + 'A' : key;
}

}  // namespace velnor::detector::detail
