/*
 * Turns the blobs of a mask that no tracked target covers into new targets. detect() clones the
 * mask, blackens the screen boxes of the tracked targets and searches what is left for blobs. It
 * draws them with show() if there is a debug image, and then has targetOn() derive position, scale
 * and rotation from the ellipse of each blob that has a minor axis above 0. The blackening has to
 * come before the search, or a tracked object would be found again.
 */
#include <algorithm>
#include <cmath>
#include <iostream>
#include <memory>

#include <opencv2/imgproc.hpp>

#include <velnor/detector/BlobDetector.h>
#include <velnor/platform/corebase/ParametricPose.h>

namespace velnor::detector {

using core::cvdata::Blobs;
using core::cvdata::Image;
using core::cvdata::ParametricPose;
using BlobInfo = Blobs::BlobInfo;

namespace {

void blackOut(const cv::Mat& mask, modelprojection::Warp& warp, const models::Target& target) {
    double x, y, w, h;
    warp.getScreenBoundingLimits(target.mEstimate, *target.mObjModel, x, y, w, h, 0, 0);
    // One test covers all four values, because a NaN or an infinity in any of them makes the sum
    // non-finite. Such a target has no usable box, and the mask is left as it is.
    if (!std::isfinite(x + y + w + h)) {
        return;
    }
    // A corner outside the mask is moved to just outside it, where it fits an int.
    const auto corner = [&](double column, double row) {
        // With 640 columns, -40 becomes -1 and 700 becomes 640. A box far to the left has both
        // corners at -1 and paints nothing, whereas a limit of 0 would blacken column 0.
        return cv::Point(cvRound(std::clamp<double>(column, -1, mask.cols)),
                         cvRound(std::clamp<double>(row, -1, mask.rows)));
    };
    cv::rectangle(mask, corner(x, y), corner(x + w, y + h), cv::Scalar::all(0), cv::FILLED, cv::LINE_8);
}

void show(const BlobInfo& blob, Image& debugImage) {
    const auto truncated = [&](BlobInfo::Value value) { return static_cast<int>(blob.values[value]); };
    const cv::Point centre(truncated(BlobInfo::CENTRE_X), truncated(BlobInfo::CENTRE_Y));
    const cv::Size axes(truncated(BlobInfo::MAJOR_AXIS), truncated(BlobInfo::MINOR_AXIS));
    const cv::Scalar red(0, 0, 255);
    const cv::Scalar yellow(0, 255, 255);
    cv::circle(debugImage.mat(), centre, 2, red, cv::FILLED, cv::LINE_8);
    // OpenCV turns an ellipse clockwise, as the blob's angle does.
    cv::ellipse(debugImage.mat(), centre, axes, blob.values[BlobInfo::ANGLE], 0, 360, yellow, 2, cv::LINE_8);
    std::cout << "\nPosition X: " << centre.x << "\nPosition Y: " << centre.y << std::endl;
}

boost::shared_ptr<models::Target> targetOn(const BlobInfo& blob, const Image& image,
                                           const models::ModelList& modelList) {
    if (modelList.empty()) {
        throw DetectorException("ERROR: No object model has been provided to this detector!");
    }
    models::ObjModel& model = *modelList.back();
    double extentX, extentY, extentZ, radius;
    model.mShapeAppearance->getShapeBoundingLimits(extentX, extentY, extentZ, radius, 0);
    // Both extents are divisors below. The check comes before addNewTargets(), so a throw leaves
    // the model without a half-made target.
    if (extentX <= 0.0 || extentY <= 0.0) {
        throw DetectorException("ERROR: The object model has no extent along x or y!");
    }
    // The blob's axes are half lengths and the extents are full ones, hence the factor 2: an axis
    // of 30 pixels and an extent of 20 give a scale of 3.
    const double scaleX = 2.0 * blob.values[BlobInfo::MAJOR_AXIS] / extentX;
    const double scaleY = 2.0 * blob.values[BlobInfo::MINOR_AXIS] / extentY;

    models::TargetList added;
    model.addNewTargets(1, added);
    std::cout << "adding new target, ID=" << added.back()->mID << std::endl;
    core::cvdata::Pose& pose = *added.back()->mEstimate->pose();
    // Moves the origin to the image centre: column 400 of a 640-pixel-wide image becomes 80.
    pose.setPositionX(blob.values[BlobInfo::CENTRE_X] - 0.5 * image.width());
    pose.setPositionY(blob.values[BlobInfo::CENTRE_Y] - 0.5 * image.height());
    pose.setScaleExponentX(ParametricPose::exponentOf(scaleX));
    pose.setScaleExponentY(ParametricPose::exponentOf(scaleY));
    std::cout << "scale X " << scaleX << "\nscale Y " << scaleY << std::endl;
    pose.setRotation(blob.values[BlobInfo::ANGLE]);
    return added.back();
}

}  // namespace

BlobDetector::BlobDetector(modelprojection::Warp* warp, int /*cameraIndex*/, models::ModelList& models)
    : Detector(models), mWarp(warp) {
    addParameter<int>(MAX_NOF_BLOBS, -1);
    addParameter<double>(MIN_BLOB_AREA, -1.0);
}

void BlobDetector::detect(const Image& image, const models::TargetList& targets,
                          models::TargetList& newTargets, Image* debugImage, std::vector<CvRect>* blobRects) {
    const std::unique_ptr<Image> untracked(image.clone());
    for (const auto& target : targets) {
        blackOut(untracked->mat(), *mWarp, *target);
    }
    Blobs blobs;
    const int count = mMoments.findBlobs(*untracked, blobs, getParameter<int>(MAX_NOF_BLOBS),
                                         getParameter<double>(MIN_BLOB_AREA));
    std::cout << "FOUND " << count << " blobs" << std::endl;

    if (debugImage) {
        for (const BlobInfo& blob : blobs.mBlobs) {
            if (blobRects) {
                blobRects->push_back(blob.boundingBox);
            }
            show(blob, *debugImage);
        }
    }
    for (const BlobInfo& blob : blobs.mBlobs) {
        // An axis of 0 would lead to a scale of 0, which no finite exponent can express. The major
        // axis is at least as long, so this test covers both.
        if (blob.values[BlobInfo::MINOR_AXIS] > 0.0) {
            newTargets.push_back(targetOn(blob, image, mObjModels));
        }
    }
}

}  // namespace velnor::detector
