#pragma once

namespace velnor::cvprocess {

/// Names the colour spaces of images.
struct CvtColour {
    /// What the first three bytes of a pixel mean.
    enum ColourFormat : int {
        RGB = 0,  ///< red, green and blue, in either order
        HSV = 1   ///< hue, saturation, value
    };
};

}  // namespace velnor::cvprocess
