#pragma once

namespace velnor::core {

/// Opens the OpenGL context in which all GPU work runs. There is one object per process.
class SystemManager {
public:
    static SystemManager& instance() {
        static SystemManager sm;
        return sm;
    }

    SystemManager(const SystemManager&) = delete;
    SystemManager& operator=(const SystemManager&) = delete;

    /// Creates a hidden GLUT window and makes its context current on the calling thread.
    ///
    /// Every call opens one more window, with the size and position of the first call and a context that
    /// shares nothing with the earlier ones. Needs an X display. A failure ends the process with code -1.
    ///
    /// @param width, height  of the window, in pixels
    /// @param posX, posY     of the window on the screen
    /// @param title          of the window
    /// @param checkCaps      requires the extensions that the libraries need, and prints the GPU's limits
    void initOpenGLContext(int width, int height, int posX, int posY, const char* title, bool checkCaps);

private:
    SystemManager() = default;
    ~SystemManager() { mGlutInitialized = false; }

    bool mGlutInitialized = false;
};

}  // namespace velnor::core
