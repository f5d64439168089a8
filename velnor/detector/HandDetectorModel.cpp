// The features of the hand model, taken once from its silhouette.

#include <algorithm>

#include <opencv2/imgproc.hpp>

#include <velnor/detector/HandDetector.h>
#include <velnor/detector/detail/HandCorrespondences.h>
#include <velnor/modelprojection/GLRenderer.h>

namespace velnor::detector {

using modelprojection::GLRenderer;

// Renders the model, takes the fingers and points from its silhouette, and then binds both to
// vertices. The lines must be detected and associated before findBodyCorrespondences(), because
// the fingers' line indices point into mModelLinePoints.
void HandDetector::computeModelFeatures(modelprojection::GLScene* scene) {
    renderModel(scene);
    mMaskImage = mModelMaskImage;
    mMaskCopy = mModelMaskImage;
    CvSeq* contour = findContours(mMaskCopy);
    // Without a contour the radius is 0, the finger search is skipped, and an mModelFingers that
    // is still empty fails the count check.
    const double r = contour ? computePalmRadius(contour) : 0.0;

    std::vector<CvPoint> points;
    std::vector<bool> flags;
    if (r > 0.0) {
        detectFingerTips(contour, r, mModelFingers, points, flags);
    }
    // The count must match exactly, because later steps take a finger's part from its place in the
    // list; one finger too few would shift the parts of those behind it.
    if (mModelFingers.size() != detail::kFingerCount) {
        throw DetectorException("ERROR: The silhouette of the hand model does not give five fingers!");
    }
    // After this, the finger found last is part 1. `points` and `flags` keep the contour's order,
    // so they still match each other.
    std::reverse(mModelFingers.begin(), mModelFingers.end());  // the contour runs counter-clockwise
    findModelPointVertices(points, flags);

    cv::cvtColor(mModelMaskImage.mat(), mSmoothedImage.mat(), cv::COLOR_GRAY2BGR);
    detectLines(mModelMaskImage, mModelLinePoints, mModelLines, contour, r, 1);
    associateLinesToFingers(mModelFingers, r, mModelLines, mModelLinePoints);
    // findBodyCorrespondences(), as defined below, leaves both lists unnamed, so one vector can
    // stand in for the two.
    std::vector<std::vector<math::Vector3>> unused;
    findBodyCorrespondences(r, mModelFingers, mModelLines, unused, unused);
}

// White flat faces on a zero background make the picture usable as a mask. It is drawn for
// mCameraIndex, the camera that projectModelVertices() also uses, so that contour pixels and
// projected vertices can be compared.
void HandDetector::renderModel(modelprojection::GLScene* scene) {
    GLRenderer renderer(mWarp, scene);
    renderer.setParameter<int>(GLRenderer::RENDER_WIDTH, mParam.width);
    renderer.setParameter<int>(GLRenderer::RENDER_HEIGHT, mParam.height);
    renderer.setParameter<std::vector<float>>(GLRenderer::BACKGROUND_COLOUR, {0, 0, 0, 0});
    renderer.setParameter<std::vector<float>>(GLRenderer::FOREGROUND_COLOUR, {1, 1, 1, 1});
    renderer.init();

    const models::Target& target = *mModelTargets.front();
    std::vector<int> allLinks = {-1};
    renderer.drawObjectsIntoImage(*target.mStateVec, {target.mObjModel}, mCameraIndex, allLinks,
                                  mModelMaskImage, GLRenderer::DRAW_FACES_FLAT, GLRenderer::HIDDEN_SHOWN,
                                  nullptr, false);
}

// Appends one vertex per point, in the order of `points`. For a POSE_2D_HAND a flagged point, a
// tip, takes a vertex of a finger, and the others take one of the palm.
void HandDetector::findModelPointVertices(const std::vector<CvPoint>& points,
                                          const std::vector<bool>& flags) {
    constexpr double kReach = 1e8;
    const detail::ProjectedVertices model{modelShape().mPoints, projectModelVertices()};
    const bool hasFingerParts = modelPose().type() == core::cvdata::CvData::POSE_2D_HAND;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const int vertex = model.nearest(cv::Point(points[i].x, points[i].y), kReach, [&](int part) {
            return !hasFingerParts || (part != 0) == flags[i];
        });
        // When no vertex is accepted, the index -1 becomes 0, so that the list still has an entry
        // for this point and later indices stay aligned.
        mModelPointVertices.push_back(model.vertices[std::max(vertex, 0)]);
    }
}

void HandDetector::findBodyCorrespondences(double, std::vector<Finger>& fingers, std::vector<math::Vector3>&,
                                           std::vector<std::vector<math::Vector3>>&,
                                           std::vector<std::vector<math::Vector3>>&) {
    // The line indices in `fingers` are looked up in mModelLinePoints, so the fingers must be
    // those of the model and not of an image.
    detail::attachVertices(fingers, mModelLinePoints, {modelShape().mPoints, projectModelVertices()});
}

cv::Point2d HandDetector::projectModelPoint(const math::Vector4& position, int cam, int part) const {
    math::Vector2 pixel;
    mWarp->warpPoint(modelPose(), position, pixel, nullptr, cam, part);
    return {pixel[0], pixel[1]};
}

// Pixel k belongs to vertex k of the shape; ProjectedVertices relies on this, as it reads both
// lists with one index.
std::vector<cv::Point2d> HandDetector::projectModelVertices() const {
    std::vector<cv::Point2d> pixels;
    pixels.reserve(modelShape().mPoints.size());
    for (const auto* vertex : modelShape().mPoints) {
        pixels.push_back(projectModelPoint(vertex->mPosition, mCameraIndex, vertex->mPart));
    }
    return pixels;
}

}  // namespace velnor::detector
