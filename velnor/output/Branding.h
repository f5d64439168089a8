#pragma once

#include <velnor/core/cvdata/Image.h>

namespace velnor::output {

/// A band with logos and two lines of text along the bottom of an 8-bit blue-green-red frame.
///
/// Whatever does not fit into the frame is clipped.
class Branding {
public:
    using Image = core::cvdata::Image;

    /// A corner of the frame. At any other value nothing is drawn.
    enum LogoPosition : int { TOP_LEFT, BOTTOM_LEFT, TOP_RIGHT, BOTTOM_RIGHT };

    /// Any other value draws no logo.
    enum LogoType : int {
        LOGO_NONE,
        LOGO_WIDE,      ///< 112 x 59 pixels
        LOGO_NARROW_A,  ///< 54 x 59 pixels
        LOGO_NARROW_B   ///< 54 x 59 pixels
    };

    /// The number of rows from the band's white rule to the bottom of the frame.
    static int height();

    /// Draws the band, whose brightness is scaled by `shade`, and a logo in each corner of the frame.
    ///
    /// The lines are centred between a narrow logo on the left and a wide one on the right, also when they
    /// are longer than that room. A null line is empty.
    static void superImpose(Image& img, double shade, const char* line1, const char* line2, double fontScale,
                            LogoType bottomLeft, LogoType bottomRight, LogoType topLeft, LogoType topRight);

    static void superImposeLogo(Image& img, LogoPosition position, LogoType type);

    /// Copies `src`, which must not be null, into a corner: whole if it has the frame's channel count and
    /// depth, and where its fourth channel is not 0 if it has four 8-bit channels to the frame's three. Any
    /// other image draws nothing.
    static void superImposeImage(Image& dst, Image* src, LogoPosition position);
};

}  // namespace velnor::output
