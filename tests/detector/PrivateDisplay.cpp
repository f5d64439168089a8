#include "PrivateDisplay.h"

#include <csignal>
#include <cstdlib>
#include <memory>
#include <stdexcept>

#include <fcntl.h>
#include <opencv2/imgproc.hpp>
#include <sys/prctl.h>
#include <unistd.h>

// Last, because its macros clash with names in OpenCV.
#include <X11/Xutil.h>

namespace velnor::tests {

namespace {

/// Returns the display's name once the server accepts clients.
std::string startServer() {
    int ends[2];
    if (pipe(ends) != 0) {
        throw std::runtime_error("no pipe for Xvfb");
    }
    const std::string writeEnd = std::to_string(ends[1]);
    if (fork() == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        const int nowhere = open("/dev/null", O_WRONLY);
        dup2(nowhere, STDOUT_FILENO);
        dup2(nowhere, STDERR_FILENO);
        // -r: keys do not repeat, however long a busy machine holds them down
        execlp("Xvfb", "Xvfb", "-displayfd", writeEnd.c_str(), "-screen", "0", "2560x1440x24", "-noreset",
               "-r", nullptr);
        _exit(1);
    }
    close(ends[1]);
    std::string name = ":";
    for (char digit = 0; read(ends[0], &digit, 1) == 1 && digit != '\n';) {
        name += digit;
    }
    close(ends[0]);
    if (name == ":") {
        throw std::runtime_error("Xvfb did not start");
    }
    return name;
}

/// A visible top-level window, found by its title on a connection of its own. The connection holds the
/// server for its life, so that the window keeps the map state and size found, whatever its owner does
/// meanwhile.
struct NamedWindow {
    explicit NamedWindow(const std::string& title) {
        XGrabServer(display.get());
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        XQueryTree(display.get(), XDefaultRootWindow(display.get()), &root, &parent, &children, &count);
        for (unsigned int i = 0; i < count && id == 0; ++i) {
            XTextProperty name{};
            if (XGetWMName(display.get(), children[i], &name) != 0 &&
                XGetWindowAttributes(display.get(), children[i], &attributes) != 0 &&
                attributes.map_state == IsViewable && title == reinterpret_cast<const char*>(name.value)) {
                id = children[i];
            }
            XFree(name.value);
        }
        XFree(children);
    }

    std::unique_ptr<Display, int (*)(Display*)> display{XOpenDisplay(nullptr), XCloseDisplay};
    Window id = 0;
    XWindowAttributes attributes{};
};

}  // namespace

void usePrivateDisplay() {
    static const std::string name = startServer();
    setenv("DISPLAY", name.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    // Qt would bring in the desktop's message bus and font rules, both of which leak.
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    setenv("FONTCONFIG_FILE", FONTS_CONF, 1);
}

bool isWindowShown(const std::string& title) {
    return NamedWindow(title).id != 0;
}

cv::Mat screenshotOf(const std::string& title) {
    const NamedWindow window(title);
    cv::Mat picture;
    if (window.id != 0) {
        XImage* shot = XGetImage(window.display.get(), window.id, 0, 0, window.attributes.width,
                                 window.attributes.height, AllPlanes, ZPixmap);
        if (!shot) {
            throw std::runtime_error("the window does not fit the screen");
        }
        cv::cvtColor(cv::Mat(shot->height, shot->width, CV_8UC4, shot->data, shot->bytes_per_line), picture,
                     cv::COLOR_BGRA2BGR);
        XDestroyImage(shot);
    }
    return picture;
}

void requestClose(const std::string& title) {
    const NamedWindow window(title);
    Display* display = window.display.get();
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window.id;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    XSendEvent(display, window.id, False, NoEventMask, &event);
}

}  // namespace velnor::tests
