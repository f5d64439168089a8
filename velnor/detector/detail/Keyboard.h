#pragma once

#include <functional>
#include <optional>
#include <string>

namespace velnor::detector::detail {

/// The keys that are typed into highgui's windows, with their case.
///
/// highgui's Qt back end, which Debian ships, reports every letter as lower case. The state of Shift and Caps
/// Lock is therefore asked of the X server, where there is one.
class Keyboard {
public:
    Keyboard();

    /// The low byte of the next key's code, or nothing once the window has been closed.
    std::optional<int> waitForKey(const std::string& window) const;

private:
    std::function<bool()> mTypesCapitals;  ///< holds the connection, and so keeps Xlib out of this header
};

}  // namespace velnor::detector::detail
