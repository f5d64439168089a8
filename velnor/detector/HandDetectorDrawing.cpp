// The hand detector's debug drawings.

#include <array>

#include <opencv2/highgui.hpp>
#include <opencv2/imgproc.hpp>

#include <velnor/detector/HandDetector.h>
#include <velnor/detector/detail/HandGeometry.h>
#include <velnor/output/Output.h>
#include <velnor/output/detail/Pixel.h>

namespace velnor::detector {

using detail::Finger;
using math::Matrix;
using math::Vector3;
using output::detail::drawCircle;
using output::detail::drawLine;
using output::detail::Pixel;
using output::detail::truncatedPixel;

namespace {

const cv::Scalar kRed(0, 0, 255);
const cv::Scalar kYellow(0, 255, 255);
const cv::Scalar kGreen(0, 255, 0);
const cv::Scalar kBlue(255, 0, 0);
const cv::Scalar kMagenta(255, 0, 255);

using FingerColours = std::array<cv::Scalar, detail::kFingerCount>;
// Entry k belongs to finger k in the model panel and in the image panel alike, so lines that were
// matched to each other show in the same colour on both sides.
const FingerColours kLineAColours = {
    {{0, 0, 255}, {0, 153, 255}, {0, 255, 204}, {0, 255, 51}, {255, 255, 0}}};
const FingerColours kLineBColours = {
    {{255, 102, 0}, {255, 0, 51}, {255, 0, 204}, {153, 0, 255}, {0, 0, 255}}};

/// Draws a line (a, b, c) from top to bottom or, if it is horizontal, from left to right.
void drawAcross(const cv::Mat& picture, const Vector3& line, const cv::Scalar& colour, int thickness,
                int type) {
    // Setting y to 0 and to the picture's height in a x + b y + c = 0 gives the two ends. For
    // (0.6, 0.8, -100) and a height of 480 they are x = 166.7 at the top and x = -473.3 at the
    // bottom, so an end may lie outside the picture.
    const double a = line[0];
    const double b = line[1];
    const double c = line[2];
    const double width = picture.cols;
    const double height = picture.rows;
    Pixel from = truncatedPixel({-c / a, 0.0});
    Pixel to = truncatedPixel({(-b * height - c) / a, height});
    // With a = 0 the divisions above give infinities or NaN, which make no pixel. The ends are
    // then taken at x = 0 and x = width: (0, 1, -100) gives (0, 100) and (width, 100).
    if (!from || !to) {
        from = truncatedPixel({0.0, -c / b});
        to = truncatedPixel({width, (-a * width - c) / b});
    }
    drawLine(picture, from, to, colour, thickness, type);
}

// The indices of the finger are not checked against `lines`, so this must be the list they were
// assigned from: mModelLines for a model finger, the image's own lines for an image finger. A
// position above 4 throws std::out_of_range.
void drawFingerLines(const cv::Mat& picture, const Finger& finger, std::size_t position,
                     const std::vector<Vector3>& lines) {
    if (finger.lineA >= 0) {
        drawAcross(picture, lines[finger.lineA], kLineAColours.at(position), 1, cv::LINE_AA);
    }
    if (finger.lineB >= 0) {
        drawAcross(picture, lines[finger.lineB], kLineBColours.at(position), 1, cv::LINE_AA);
    }
}

/// Marks a point of the model in the left half of the canvas, and its partner in the right half.
void markPair(const cv::Mat& canvas, const math::Vector& ofModel, const cv::Scalar& modelColour,
              const math::Vector& ofImage, const cv::Scalar& imageColour) {
    constexpr int kRadius = 4;
    drawCircle(canvas, truncatedPixel({ofModel[0], ofModel[1]}), kRadius, modelColour, cv::FILLED);
    // The canvas is two images wide, so half its columns is the offset of the camera picture: at
    // an image width of 640, x = 100 is marked at 740.
    drawCircle(canvas, truncatedPixel({0.5 * canvas.cols + ofImage[0], ofImage[1]}), kRadius, imageColour,
               cv::FILLED);
}

// A feature is marked only if both sides have it, because the coordinates of an unflagged point
// mean nothing. The image's valley turns blue when it is not deep, while the model's stays
// magenta, so a shallow match stands out.
void markFingers(const cv::Mat& canvas, const Finger& model, const Finger& finger) {
    if (model.hasTip && finger.hasTip) {
        markPair(canvas, model.tip, kGreen, finger.tip, kGreen);
    }
    if (model.hasValleyA && finger.hasValleyA) {
        markPair(canvas, model.valleyA, kMagenta, finger.valleyA, finger.valleyADeep ? kMagenta : kBlue);
    }
    if (model.hasValleyB && finger.hasValleyB) {
        markPair(canvas, model.valleyB, kMagenta, finger.valleyB, finger.valleyBDeep ? kMagenta : kBlue);
    }
}

void drawResidual(const cv::Mat& picture, const cv::Point2d& projection, const Matrix& P2,
                  std::size_t column) {
    const Pixel projected = truncatedPixel({projection.x, projection.y});
    const Pixel measured = truncatedPixel({P2(0, column), P2(1, column)});
    // The larger dot goes first: where projection and measurement coincide, the yellow one still
    // shows inside a blue ring. The red line between them is the error of this point.
    drawCircle(picture, projected, 5, kBlue, cv::FILLED);
    drawCircle(picture, measured, 3, kYellow, cv::FILLED);
    drawLine(picture, projected, measured, kRed, 2);
}

// Returns without waiting for a key. HighGUI paints the window when its events are processed, for
// example in cv::waitKey().
void show(const cv::Mat& picture) {
    constexpr const char* kWindow = "Correspondences";
    cv::namedWindow(kWindow, cv::WINDOW_AUTOSIZE);  // an OpenGL window would make its own context current
    cv::imshow(kWindow, picture);
}

}  // namespace

void HandDetector::drawLineWithColor(Image& image, Vector3& line, CvScalar colour) {
    drawAcross(image.mat(), line, colour, 1, cv::LINE_AA);
}

void HandDetector::drawLinesIntoImage(Image& image, std::vector<Vector3>& lines,
                                      std::vector<CvPoint>* segments) {
    if (segments) {
        // Consecutive points form one segment, so the index moves in twos. Comparing i + 1 with
        // the size leaves out an unpaired last point and also copes with an empty list, where
        // size() - 1 would wrap around.
        for (std::size_t i = 0; i + 1 < segments->size(); i += 2) {
            cv::line(image.mat(), (*segments)[i], (*segments)[i + 1], kRed, 2);
        }
    } else {
        for (const Vector3& line : lines) {
            drawAcross(image.mat(), line, kRed, 2, cv::LINE_8);
        }
    }
}

void HandDetector::drawFingerCorrespondences(Image& image, std::vector<Finger>& modelFingers,
                                             std::vector<Finger>& imageFingers,
                                             std::vector<Vector3>& imageLines) {
    const cv::Size size(image.width(), image.height());
    // Four quadrants of one image size each. `quadrant` returns a header onto the canvas and no
    // copy, so what is written to it lands in the canvas. Only the size of `image` is used; the
    // pictures come from mModelMaskImage and mSmoothedImage, which must have that same size.
    const cv::Mat canvas = cv::Mat::zeros(size * 2, CV_8UC3);
    const auto quadrant = [&](int column, int row) {
        return canvas(cv::Rect({column * size.width, row * size.height}, size));
    };
    cv::Mat modelPanel;
    cv::Mat imagePanel;
    cv::cvtColor(mModelMaskImage.mat(), modelPanel, cv::COLOR_GRAY2BGR);
    cv::cvtColor(mSmoothedImage.mat(), imagePanel, cv::COLOR_BGR2RGB);
    // The upper quadrants get their copies before any line is drawn into the panels. The marks
    // then go onto the canvas and the lines into the panels, which keeps the two kinds of drawing
    // apart.
    modelPanel.copyTo(quadrant(0, 0));
    imagePanel.copyTo(quadrant(1, 0));

    // The model's palm is centred on the origin and projects to the image centre, (320, 240) at
    // 640 x 480. Its partner is the centre that computePalmRadius() left for the current image.
    markPair(canvas, math::Vector2(0.5 * mParam.width, 0.5 * mParam.height), kMagenta, mPalmCenter, kMagenta);
    for (std::size_t k = 0; k < modelFingers.size(); ++k) {
        // Fingers are paired by index, so both lists must be in the same hand order. at() throws
        // if the image has fewer fingers, which also covers the unchecked access two lines below.
        markFingers(canvas, modelFingers[k], imageFingers.at(k));
        drawFingerLines(modelPanel, modelFingers[k], k, mModelLines);
        drawFingerLines(imagePanel, imageFingers[k], k, imageLines);
    }
    // The lower quadrants are still black, so the sum is the panel itself with its lines.
    cv::add(quadrant(0, 1), modelPanel, quadrant(0, 1));
    cv::add(quadrant(1, 1), imagePanel, quadrant(1, 1));
    show(canvas);
}

void HandDetector::drawCorrespondences(Image& image, Matrix& P3, Matrix& P2, Matrix&, Matrix&,
                                       math::Vector& labels, math::Vector&) {
    drawModel(image);
    // The projections below have to belong to the model pose as it is now, so the warp is
    // refreshed before the first of them.
    refreshModelPose();
    for (std::size_t i = 0; i < P3.cols(); ++i) {
        // The first three rows of P3 are the point in the coordinates of its part, and the 1 makes
        // it homogeneous. The label of the same column names the part whose transformation
        // applies.
        const math::Vector4 position(P3(0, i), P3(1, i), P3(2, i), 1.0);
        drawResidual(image.mat(), projectModelPoint(position, 0, static_cast<int>(labels[i])), P2, i);
    }
    show(image.mat());
}

// The positions come from mModelPointVertices, and P3 only tells how many to take; more columns
// than vertices throw std::out_of_range. Column i of P2 and label i must therefore belong to
// vertex i. Unlike drawCorrespondences(), this does not refresh the warp.
void HandDetector::drawResultIntoImage(Image& image, Matrix& P3, Matrix& P2, math::Vector& labels) {
    drawModel(image);
    for (std::size_t i = 0; i < P3.cols(); ++i) {
        const math::Vector4& position = mModelPointVertices.at(i)->mPosition;
        drawResidual(image.mat(), projectModelPoint(position, 0, static_cast<int>(labels[i])), P2, i);
    }
}

// Draws over the pixels of `image`, for camera 0 as in the callers' projections, so that the model
// and the error lines share one view whatever mCameraIndex is.
void HandDetector::drawModel(Image& image) const {
    output::Output::drawPose(image, modelShape(), *mWarp, modelPose(), 3, cvScalar(kRed), false, true, 0);
}

}  // namespace velnor::detector
