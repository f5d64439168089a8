// From pixels to features: skin, contour, palm, finger tips and lines.

#include <GL/glew.h>

#include <algorithm>
#include <iostream>

#include <opencv2/imgproc.hpp>
#include <opencv2/imgproc/imgproc_c.h>

#include <velnor/detector/HandDetector.h>
#include <velnor/detector/detail/HandGeometry.h>
#include <velnor/math/Units.h>

namespace velnor::detector {

using core::cvdata::TextureGpu;
using math::Units;
using math::Vector3;

namespace {

// Copies the blocks of an OpenCV sequence into one array. `Element` must have exactly the size of
// the sequence's elements, since the bytes are copied unconverted, and the sequence must not be
// null. The copy outlives the storage, but pointers inside the elements still lead into it.
template <typename Element>
std::vector<Element> elementsOf(const CvSeq* sequence) {
    std::vector<Element> elements(sequence->total);
    if (!elements.empty()) {
        cvCvtSeqToArray(sequence, elements.data());
    }
    return elements;
}

cv::Rect boundingBox(CvSeq* contour) {
    // With 0 as second argument OpenCV returns the rectangle stored in the contour's header
    // instead of computing it. The header has room for it because findContours() asks for
    // sizeof(CvContour).
    const CvRect box = cvBoundingRect(contour, 0);
    return {box.x, box.y, box.width, box.height};
}

/// The end points of the segments in an edge image.
std::vector<cv::Vec4i> houghSegments(const cv::Mat& edges, double r, CvMemStorage* storage) {
    constexpr int kVotes = 20;
    // Both limits grow with the hand in the image: a palm radius of 52 asks for segments of at
    // least 10 pixels and bridges gaps of up to 26.
    const double shortest = std::trunc(0.2 * r);
    const double widestGap = std::trunc(0.5 * r);
    CvMat header = cvMat(edges);
    return elementsOf<cv::Vec4i>(cvHoughLines2(&header, storage, CV_HOUGH_PROBABILISTIC, 1.0,
                                               Units::toRad(1.0), kVotes, shortest, widestGap));
}

/// Distance and angle of the lines in an edge image.
std::vector<cv::Vec2f> houghLines(const cv::Mat& edges, double r, CvMemStorage* storage) {
    // A radius of 50 asks for 15 votes. Below about 3.4 the product truncates to 0, and
    // computePalmRadius() can return 0 itself, hence the lower bound.
    const int votes = std::max(static_cast<int>(0.3 * r), 1);  // OpenCV refuses 0
    CvMat header = cvMat(edges);
    return elementsOf<cv::Vec2f>(
        cvHoughLines2(&header, storage, CV_HOUGH_STANDARD, 1.0, Units::toRad(2.0), votes, 0.0, 0.0));
}

}  // namespace

// Must run before segmentImageByGMM(), which uses the textures and the classifier unchecked. The
// classifier is prepared for exactly these two textures, so they have to stay in place as long as
// it is used. mSmoothedImage serves as the pattern for them; the HSV values are uploaded for each
// run.
void HandDetector::prepareSkinClassifier() {
    mInputTexture = std::make_unique<TextureGpu>(mSmoothedImage, GL_RGB8, GL_TEXTURE_RECTANGLE_ARB);
    mOutputTexture = std::make_unique<TextureGpu>(mSmoothedImage, GL_RGB8, GL_TEXTURE_RECTANGLE_ARB);
    cvprocess::ColorGMM::Param options;
    options.maskOutput = true;
    mSkinClassifier = std::make_unique<cvprocess::ColorGMM>(&mColorModel, &options);
    mSkinClassifier->prepareExecution(*mInputTexture, *mOutputTexture);
}

void HandDetector::segmentImageByGMM() {
    mInputTexture->upload(mHsvImage);
    mSkinClassifier->execute();
    glReadBuffer(GL_COLOR_ATTACHMENT1_EXT);  // of the classifier's own frame buffer
    // mHsvImage doubles as the buffer for the result, so its HSV values are gone from here on. The
    // download has to come before the frame buffer is released, as the read buffer chosen above
    // belongs to it.
    mOutputTexture->download(mHsvImage);
    cvprocess::GlFbo::disable();

    const cv::Mat mask = mMaskImage.mat();
    // The grey weights add up to one, so white becomes 255 and black 0 whatever the order of the
    // channels.
    cv::cvtColor(mHsvImage.mat(), mask, cv::COLOR_RGB2GRAY);
    // Opening comes first and removes specks; closing then fills holes. The other way round,
    // closing could join specks to each other or to the hand, and opening would no longer remove
    // them.
    for (const cv::MorphTypes operation : {cv::MORPH_OPEN, cv::MORPH_CLOSE}) {
        // The replicated border continues the skin beyond the image, so an arm that leaves the
        // picture is not eaten away at the edge.
        cv::morphologyEx(mask, mask, operation, mStructElement, {2, 2}, 1, cv::BORDER_REPLICATE);
    }
}

void HandDetector::segmentImageByHSVBoxes() {
    const cv::Mat mask = mMaskImage.mat();
    // A pixel becomes 255 only if all three channels are within their bounds. With the defaults
    // (90, 120, 200) is skin, and (89, 120, 200) is not. mHsvImage is only read here.
    cv::inRange(mHsvImage.mat(), cv::Scalar(mParam.hMin, mParam.sMin, mParam.vMin),
                cv::Scalar(mParam.hMax, mParam.sMax, mParam.vMax), mask);
    // The empty kernel stands for a 3 x 3 square. This fills small holes but does not remove
    // specks, which is left to the choice of the largest contour.
    cv::morphologyEx(mask, mask, cv::MORPH_CLOSE, cv::Mat());
}

CvSeq* HandDetector::findContours(Image& mask) {
    // This invalidates every contour, hull and line sequence of earlier calls, and keeps the
    // storage from growing with each image.
    cvClearMemStorage(mContourStorage.memory);
    CvSeq* first = nullptr;
    // The list mode links outer contours and those of holes on one level through h_next. Straight
    // runs are reduced to their end points. Without any contour `first` stays null.
    cvFindContours(mask.iplImage(), mContourStorage.memory, &first, sizeof(CvContour), CV_RETR_LIST,
                   CV_CHAIN_APPROX_SIMPLE);
    return first;
}

CvSeq* HandDetector::findBestContour(Image& mask) {
    // Starting with the first contour means that one is returned even if all areas are 0, as for
    // single pixels. Null comes back only for an empty list, and of equal areas the earlier one
    // wins.
    CvSeq* best = findContours(mask);
    double bestArea = 0.0;
    for (CvSeq* contour = best; contour; contour = contour->h_next) {
        CvMoments moments;
        cvMoments(contour, &moments, 0);
        if (moments.m00 > bestArea) {
            bestArea = moments.m00;
            best = contour;
        }
    }
    return best;
}

double HandDetector::computePalmRadius(CvSeq* contour) {
    const cv::Rect box = boundingBox(contour);
    const cv::Mat mask = mMaskImage.mat()(box);
    const cv::Mat distances = mDistImage.mat()(box);
    // `distances` is a view into this image, so it is cleared too. That leaves 0 outside the box,
    // and also inside if there is no background pixel to measure from.
    mDistImage.mat().setTo(0.0);
    if (cv::countNonZero(mask) < box.area()) {
        // Only background pixels within the box count; its edges do not limit a distance.
        cv::distanceTransform(mask, distances, cv::DIST_L2, cv::DIST_MASK_PRECISE);
    }

    double radius = 0.0;
    cv::Point centre;
    cv::minMaxLoc(distances, nullptr, &radius, nullptr, &centre);
    // The maximum is located relative to the box: (60, 80) in a box at (100, 50) is the image
    // point (160, 130).
    mPalmCenter = math::Vector2(box.x + centre.x, box.y + centre.y);
    return radius;
}

void HandDetector::detectFingerTips(CvSeq* contour, double r, std::vector<Finger>& fingers,
                                    std::vector<CvPoint>& points, std::vector<bool>& flags) {
    // The last argument asks for pointers to the contour's points, which cvConvexityDefects()
    // needs in place of copies. Without a storage of its own the hull goes into that of the
    // contour, so clearing mDefectStorage next does not touch it.
    const CvSeq* hull = cvConvexHull2(contour, nullptr, CV_COUNTER_CLOCKWISE, 0);
    cvClearMemStorage(mDefectStorage.memory);
    std::vector<detail::Defect> defects;
    for (const auto& defect :
         elementsOf<CvConvexityDefect>(cvConvexityDefects(contour, hull, mDefectStorage.memory))) {
        // Start, end and deepest point are pointers into the contour. Copying the points here
        // frees the later steps from the lifetime of the storages.
        defects.push_back({*defect.start, *defect.end, *defect.depth_point, defect.depth});
    }
    detail::appendFingers(detail::fingerGaps(defects, r), r, fingers, points, flags);
}

void HandDetector::detectLines(Image&, std::vector<CvPoint>& linePoints, std::vector<Vector3>& lines,
                               CvSeq* contour, double r, int mode) {
    // The box must be read before the storage is cleared, because the contour lives in that
    // storage.
    const cv::Rect box = boundingBox(contour);
    cvClearMemStorage(mContourStorage.memory);

    cv::GaussianBlur(mSmoothedImage.mat(), mLineSearchColour, {5, 5}, 0.0, 0.0, cv::BORDER_REPLICATE);
    cv::cvtColor(mLineSearchColour, mLineSearchGrey, cv::COLOR_RGB2GRAY);
    // Gradients above 80 start an edge, and those between 30 and 80 only continue one. The whole
    // image is searched and cropped afterwards, so the border of the box produces no edges of its
    // own.
    cv::Canny(mLineSearchGrey, mEdgeImage.mat(), 30.0, 80.0, 3);

    const cv::Mat edges = mEdgeImage.mat()(box);
    if (mode == 1) {
        for (const cv::Vec4i& ends : houghSegments(edges, r, mContourStorage.memory)) {
            // The segment is relative to the box, and the box's corner is passed along to bring it
            // back to image coordinates.
            detail::appendSegment(ends, box.tl(), lines, linePoints);
        }
    } else {
        for (const cv::Vec2f& polar : houghLines(edges, r, mContourStorage.memory)) {
            // Here the distance is measured from the box's corner as origin, so the shift changes
            // the distance of the line but not its angle.
            detail::appendPolarLine(polar[0], polar[1], box.tl(), lines, linePoints);
        }
    }
}

void HandDetector::associateLinesToFingers(std::vector<Finger>& fingers, double r,
                                           std::vector<Vector3>& lines, std::vector<CvPoint>&) {
    detail::assignLines(fingers, r, lines);
}

bool HandDetector::associateFingersToHand(std::vector<Finger>& fingers, std::vector<Vector3>&,
                                          std::vector<Finger>& ordered) {
    // Any other count leaves `ordered` as it was and gives the reason on the standard output.
    if (fingers.size() != detail::kFingerCount) {
        std::cout << (fingers.size() < detail::kFingerCount ? "less than 5 fingers detected"
                                                            : "more than 5 fingers detected")
                  << std::endl;
        return false;
    }
    // The order depends on mPalmCenter, so computePalmRadius() must have run for the image these
    // fingers come from.
    const std::vector<Finger> hand = detail::inHandOrder(fingers, mPalmCenter);
    ordered.insert(ordered.end(), hand.begin(), hand.end());
    return true;
}

}  // namespace velnor::detector
