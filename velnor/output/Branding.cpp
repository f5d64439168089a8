/*
 * Draws a caption band with logos and two text lines straight into the pixels of a frame.
 * superImpose() darkens or brightens the band first and then puts the rules, the logos and the
 * text on top, in that order. Each logo passes through superImposeLogo(), which picks a built-in
 * mark, and superImposeImage(), which clips it and copies it in. The marks are drawn once and
 * shared by later calls.
 */
#include <algorithm>
#include <optional>
#include <vector>

#include <opencv2/imgproc.hpp>

#include <velnor/output/Branding.h>

namespace velnor::output {

using core::cvdata::Image;

namespace {

constexpr int kBandHeight = 61;
constexpr int kLogoHeight = 59;
constexpr int kWideLogoWidth = 112;
constexpr int kNarrowLogoWidth = 54;
constexpr int kFont = cv::FONT_HERSHEY_DUPLEX;

/// The built-in marks. Their bytes are blue, green, red and a mask, to match the frames.
struct Logos {
    Logos() {
        const cv::Scalar white(255, 255, 255, 255);
        const cv::Scalar amber(40, 180, 255, 255);
        const cv::Scalar teal(200, 190, 40, 255);
        // The images are members and so exist before this body runs. Clearing them sets the mask
        // to 0 everywhere; the shapes below then set it to 255 through the fourth value of their
        // colours.
        for (const Image* logo : {&chevrons, &ring, &diamond}) {
            logo->mat().setTo(0);
        }
        int x = 14;
        for (const cv::Scalar& colour : {teal, white, amber}) {
            const std::vector<cv::Point> chevron = {{x, 10},      {x + 14, 10}, {x + 32, 29},
                                                    {x + 14, 48}, {x, 48},      {x + 18, 29}};
            cv::fillPoly(chevrons.mat(), chevron, colour);
            // The chevrons start at columns 14, 40 and 66, so the tip of the last one is at column
            // 98 of 112.
            x += 26;
        }
        cv::circle(ring.mat(), {27, 29}, 18, white, 4);
        cv::circle(ring.mat(), {27, 29}, 7, amber, cv::FILLED);
        cv::fillPoly(diamond.mat(), std::vector<cv::Point>{{27, 7}, {49, 29}, {27, 51}, {5, 29}}, teal);
        cv::rectangle(diamond.mat(), cv::Rect(20, 22, 15, 15), white, cv::FILLED);
    }

    Image chevrons{kWideLogoWidth, kLogoHeight, Image::RGBA, Image::DEPTH_8U};
    Image ring{kNarrowLogoWidth, kLogoHeight, Image::RGBA, Image::DEPTH_8U};
    Image diamond{kNarrowLogoWidth, kLogoHeight, Image::RGBA, Image::DEPTH_8U};
};

/// Built at the first call.
Logos& logos() {
    static Logos cache;
    return cache;
}

std::optional<cv::Point> originOf(Branding::LogoPosition position, cv::Size frame, cv::Size overlay) {
    // Negative where the overlay is larger than the frame. A logo of 59 rows at the bottom of a
    // frame of 40 rows starts at row -19, and so loses its top rows rather than its bottom ones.
    const cv::Size room = frame - overlay;
    switch (position) {
        case Branding::TOP_LEFT:
            return cv::Point(0, 0);
        case Branding::BOTTOM_LEFT:
            return cv::Point(0, room.height);
        case Branding::TOP_RIGHT:
            return cv::Point(room.width, 0);
        case Branding::BOTTOM_RIGHT:
            return cv::Point(room.width, room.height);
    }
    return std::nullopt;
}

cv::Size textSize(const char* text, double fontScale) {
    return cv::getTextSize(text ? text : "", kFont, fontScale, 1, nullptr);
}

void drawCentredText(const cv::Mat& frame, const char* text, double fontScale, int baselineRow) {
    const int room = frame.cols - kNarrowLogoWidth - kWideLogoWidth;
    // In a frame 640 wide the room is 474 columns, and a text of 200 starts at 54 + 137 = 191. A
    // text of 600 gets a negative half and starts at -9, still centred on the same column.
    const int x = kNarrowLogoWidth + (room - textSize(text, fontScale).width) / 2;
    cv::putText(frame, text ? text : "", {x, baselineRow}, kFont, fontScale, cv::Scalar(255, 255, 255), 1,
                cv::LINE_AA);
}

}  // namespace

int Branding::height() {
    return kBandHeight;
}

void Branding::superImpose(Image& img, double shade, const char* line1, const char* line2, double fontScale,
                           LogoType bottomLeft, LogoType bottomRight, LogoType topLeft, LogoType topRight) {
    const cv::Mat frame = img.mat();
    if (frame.empty()) {
        return;
    }
    // With 480 rows, top is 419: the black rule is on row 418, the white one on 419, and rows 420
    // to 478 are shaded. In a frame shorter than the band top is negative, and the clamp to 0
    // keeps the row range valid.
    const int top = frame.rows - kBandHeight;
    const cv::Mat band = frame.rowRange(std::max(top + 1, 0), frame.rows - 1);  // not the bottom row
    if (!band.empty()) {
        // Source and destination have the same size and type, so OpenCV writes into the frame's
        // own pixels. Results above 255 saturate.
        band.convertTo(band, -1, shade);
    }
    cv::line(frame, {0, top - 1}, {frame.cols, top - 1}, cv::Scalar(0, 0, 0));
    cv::line(frame, {0, top}, {frame.cols, top}, cv::Scalar(255, 255, 255));

    superImposeLogo(img, TOP_LEFT, topLeft);
    superImposeLogo(img, BOTTOM_LEFT, bottomLeft);
    superImposeLogo(img, TOP_RIGHT, topRight);
    superImposeLogo(img, BOTTOM_RIGHT, bottomRight);

    // Text comes after the logos, so a line that is too long runs over them.
    drawCentredText(frame, line1, fontScale, frame.rows - 38);
    // Adding the text height keeps the top of the second line about 30 rows above the frame's end
    // at any font scale; a larger font grows downwards.
    drawCentredText(frame, line2, fontScale, frame.rows - 30 + textSize(line2, fontScale).height);
}

void Branding::superImposeLogo(Image& img, LogoPosition position, LogoType type) {
    if (type == LOGO_WIDE) {
        superImposeImage(img, &logos().chevrons, position);
    } else if (type == LOGO_NARROW_A) {
        superImposeImage(img, &logos().ring, position);
    } else if (type == LOGO_NARROW_B) {
        superImposeImage(img, &logos().diamond, position);
    }
}

void Branding::superImposeImage(Image& dst, Image* src, LogoPosition position) {
    const cv::Mat frame = dst.mat();
    const cv::Mat overlay = src->mat();
    const std::optional<cv::Point> origin = originOf(position, frame.size(), overlay.size());
    if (!origin || frame.empty() || overlay.empty()) {
        return;
    }
    // The part of the overlay inside the frame, in frame coordinates. Subtracting the origin gives
    // the same part in overlay coordinates: a 112 x 59 logo at the bottom right of a 100 x 40
    // frame has its origin at (-12, -19), so its columns from 12 and rows from 19 are copied.
    const cv::Rect covered = cv::Rect(*origin, overlay.size()) & cv::Rect({}, frame.size());
    const cv::Mat visible = overlay(covered - *origin);
    if (overlay.type() == frame.type()) {
        visible.copyTo(frame(covered));
    } else if (overlay.type() == CV_8UC4 && frame.type() == CV_8UC3) {
        // The fourth channel only selects pixels and does not blend: a mask of 1 copies the colour
        // as fully as 255.
        cv::Mat colours, mask;
        cv::cvtColor(visible, colours, cv::COLOR_BGRA2BGR);
        cv::extractChannel(visible, mask, 3);
        colours.copyTo(frame(covered), mask);
    }
}

}  // namespace velnor::output
