#pragma once

#include <memory>
#include <vector>

#include <opencv2/core/types_c.h>

#include <velnor/core/cvdata/Image.h>
#include <velnor/cvprocess/gpuStdShaders/ColorGMM.h>
#include <velnor/detector/DetectorException.h>
#include <velnor/math/Vector3.h>
#include <velnor/modelprojection/GLScene.h>
#include <velnor/modelprojection/PoseEstimation.h>
#include <velnor/platform/detectorbase/Detector.h>

namespace velnor::detector {

/// Finds one open hand in a camera image, and makes a target whose pose places the hand model over it.
///
/// The same features (palm, finger tips, valleys between the fingers, lines along them) are taken once from a
/// rendering of the model and then from the skin of every image, and the pose is fitted to the pairs. That
/// needs a plain background, five spread fingers and a hand of the model's handedness.
///
/// Everything, the destructor too, runs on the thread that owns the OpenGL context, which it leaves as its
/// renderer and filters do (see the constructor, detect() and the destructor); conditional rendering must
/// not be active. The steps and what they work on are public, so that an application can run them singly and
/// draw in between. In all steps `r` is the palm radius in pixels, and a line (a, b, c) is a x + b y + c = 0
/// with a² + b² = 1 and a >= 0.
///
/// What each call leaves in the application's OpenGL context: docs/opengl-context.md.
class HandDetector : public Detector {
public:
    using Image = core::cvdata::Image;

    struct Param {
        int width = 640;  ///< of the camera's images
        int height = 480;
        int reserved = 140;  ///< not used

        /// @name The inclusive bounds of segmentImageByHSVBoxes()
        /// @{
        int hMin = 90;
        int hMax = 144;
        int sMin = 82;
        int sMax = 186;
        int vMin = 54;
        int vMax = 255;
        /// @}

        bool manualPose = false;  ///< detect() lets the user set the pose
    };

    /// One finger, of the model or of an image. Points are homogeneous pixels (x, y, 1) and mean nothing
    /// while their flag is false; distances are signed.
    struct Finger {
        /// The entries of `modelVertex`. A line has two, one for each end.
        enum Feature { TIP, VALLEY_A, VALLEY_B, LINE_A, LINE_B = LINE_A + 2, FEATURE_COUNT = LINE_B + 2 };

        bool hasTip = false;
        math::Vector3 tip;
        bool hasValleyA = false;
        bool valleyADeep = false;  ///< the valley is more than a palm radius deep
        bool hasValleyB = false;
        bool valleyBDeep = false;
        math::Vector3 valleyA;     ///< follows the tip along the contour
        math::Vector3 valleyB;     ///< comes before the tip
        int lineA = -1;            ///< index of the line that has the tip on its positive side, or -1
        int lineB = -1;            ///< the same for the negative side
        double distA = 1e8;        ///< of the tip from line A
        double distB = 1e8;        ///< of the tip from line B
        double valleyADist = 1e9;  ///< of valley A from line A
        double valleyBDist = 1e9;  ///< of valley B from line B
        int modelVertex[FEATURE_COUNT] = {-1, -1, -1, -1, -1, -1, -1};  ///< into the shape's points, or -1
    };

    /// Renders the model and takes its features. Throws DetectorException without a model, or if its
    /// silhouette does not give exactly five fingers.
    ///
    /// The model is drawn as a flat mask by a renderer that the constructor deletes again, so the OpenGL
    /// state is left as after that renderer's first off-screen draw and its deletion: the depth test on with
    /// GL_LEQUAL, both sides' polygons filled, the current colour white (or the application's while it has
    /// GL_COLOR_MATERIAL on), GL_MODELVIEW as matrix mode with the identity, the viewport of the configured
    /// image size with a projection of one unit per pixel, the window's frame buffer bound, no program and
    /// no rectangle texture bound on unit 0 (the renderer's drawing is deleted with it).
    ///
    /// @param warp         not owned
    /// @param cameraIndex  the camera whose images are searched; its principal point is the image centre. One
    ///                     outside the sensor list throws modelprojection::ModelProjectionException.
    /// @param scene        initialised for `models`; used by the constructor alone
    /// @param models       kept by reference. The first is the hand: part 0 is its palm, centred on the
    ///                     origin, and parts 1 to 5 are its fingers, clockwise on the screen.
    /// @param param        copied; null for the defaults
    HandDetector(modelprojection::Warp* warp, int cameraIndex, modelprojection::GLScene* scene,
                 models::ModelList& models, Param* param);
    /// Closes the window "Detection", and leaves "Correspondences" open. Leaves no program in use, as the
    /// destruction of a filter does.
    ~HandDetector() override;

    /// Appends one target if it finds a hand. Its estimate and its particle carry the pose, refreshed for all
    /// cameras. The pose, or the reason why the fingers gave none, goes to the standard output.
    ///
    /// With `manualPose` it always appends a target and shows it in the window "Detection". There the keys A,
    /// B, ... raise the elements of the pose, a, b, ... lower them, and + and - double and halve the step.
    /// It returns at the space key, or when the window is closed.
    ///
    /// Without `manualPose` the skin is classified on the GPU by segmentImageByGMM(), which leaves the OpenGL
    /// state as a filter's run does but with the window's frame buffer bound: unit 0 active with the image's
    /// HSV values bound as rectangle texture, no program, no depth test, the viewport of the image size with
    /// a projection of one unit per pixel, the identity as model-view and GL_MODELVIEW as matrix mode. The
    /// manual mode and an image that is refused make no OpenGL call.
    ///
    /// @param image  8-bit `BGR` or `RGB` of the configured size; any other throws DetectorException
    /// @param in     not read
    /// @param out    not cleared
    virtual void detect(const Image& image, const models::TargetList& in, models::TargetList& out);

    /// @name Finding the features
    /// @{

    /// Classifies mHsvImage on the GPU into mMaskImage, and cleans that of specks and holes. mHsvImage is
    /// overwritten. The OpenGL state is left as detect() says.
    void segmentImageByGMM();
    /// The same on the CPU, by the bounds of the parameters.
    void segmentImageByHSVBoxes();

    /// The contour of largest area, or null. It is valid until the next search for contours or lines.
    /// `mask` is overwritten.
    CvSeq* findBestContour(Image& mask);

    /// The radius of the largest circle in mMaskImage within the contour's bounding box; sets mPalmCenter.
    /// The result is 0 if that box holds no background to measure from.
    double computePalmRadius(CvSeq* contour);

    /// Appends the fingers along the contour, and three points for every gap between two of them: tip, valley
    /// and tip, with a flag that is true for a tip.
    void detectFingerTips(CvSeq* contour, double r, std::vector<Finger>& fingers,
                          std::vector<CvPoint>& points, std::vector<bool>& flags);

    /// Appends the straight edges of mSmoothedImage within the contour's bounding box, and two end points for
    /// each: segments in mode 1, and otherwise whole lines. `image` is not read; `contour` becomes invalid.
    void detectLines(Image& image, std::vector<CvPoint>& linePoints, std::vector<math::Vector3>& lines,
                     CvSeq* contour, double r, int mode);

    /// Gives each finger the closest parallel lines on either side of its tip or, failing that, single lines.
    /// `linePoints` is not read.
    void associateLinesToFingers(std::vector<Finger>& fingers, double r, std::vector<math::Vector3>& lines,
                                 std::vector<CvPoint>& linePoints);

    /// If there are exactly five fingers, appends them in reverse order, beginning before their widest gap as
    /// seen from mPalmCenter. `lines` is not read.
    bool associateFingersToHand(std::vector<Finger>& fingers, std::vector<math::Vector3>& lines,
                                std::vector<Finger>& ordered);
    /// @}

    /// @name Finding the pose
    /// These work on the *model pose*, that of the first particle of mModelTargets.
    /// @{

    /// Fills `modelVertex` of the model's fingers with the vertices that the model pose projects nearest to
    /// their features. The other arguments are not read.
    void findBodyCorrespondences(double r, std::vector<Finger>& fingers, std::vector<math::Vector3>& lines,
                                 std::vector<std::vector<math::Vector3>>& scratchA,
                                 std::vector<std::vector<math::Vector3>>& scratchB);

    /// Fits the model pose to the ordered fingers of an image and to mPalmCenter. Features for which the
    /// model has no vertex, and fingers beyond the model's, are left out.
    bool computePoseFromFingerCorrespondences(std::vector<Finger>& fingers,
                                              std::vector<math::Vector3>& lines);

    /// Fits the model pose to one assignment of pixels P2 to the points P3 of mModelPointVertices. If the sum
    /// of the errors over one part, or over all for -1, is below `bestError`, it takes error and pose and
    /// returns true.
    bool computeError(math::Matrix& P3, math::Matrix& P2, math::Vector& labels, double& bestError,
                      math::Vector& bestPose, int part);

    /// Sets the model pose by trying cyclic assignments of the points of detectFingerTips(); `contour` is not
    /// read. With the hand pose class, fewer tips than the model has throw DetectorException.
    void computeBestPose(CvSeq* contour, std::vector<CvPoint>& points, std::vector<bool>& flags);
    /// @}

    /// @name Debug drawings
    /// Colours are blue-green-red. Lines run from top to bottom, and horizontal ones from left to right.
    /// @{

    void drawLineWithColor(Image& image, math::Vector3& line, CvScalar colour);
    /// Draws the pairs of end points in `segments` or, if that is null, the lines.
    void drawLinesIntoImage(Image& image, std::vector<math::Vector3>& lines, std::vector<CvPoint>* segments);

    /// Shows model (left) and camera image (right) in the window "Correspondences": tips and valleys above,
    /// the fingers' lines below.
    /// @pre `image` has the configured size; there are at most five model fingers, and no fewer image fingers
    void drawFingerCorrespondences(Image& image, std::vector<Finger>& modelFingers,
                                   std::vector<Finger>& imageFingers, std::vector<math::Vector3>& imageLines);

    /// Draws the model as camera 0 sees it, joins the projections of P3 to the pixels P2, and shows the image
    /// in the window "Correspondences".
    void drawCorrespondences(Image& image, math::Matrix& P3, math::Matrix& P2, math::Matrix&, math::Matrix&,
                             math::Vector& labels, math::Vector&);
    /// The same without a window, for as many points of mModelPointVertices as P3 has columns.
    void drawResultIntoImage(Image& image, math::Matrix& P3, math::Matrix& P2, math::Vector& labels);
    /// @}

    const Param mParam;

    /// @name What the last steps left
    /// The images have the configured size, and must keep it.
    /// @{
    Image mHsvImage;
    Image mMaskImage;  ///< 255 on skin, 0 elsewhere
    Image mEdgeImage;
    Image mDistImage;      ///< 32-bit distances from the background
    Image mSmoothedImage;  ///< the camera image, its channels in the order in which they came
    math::Vector2 mPalmCenter;
    /// @}

    /// @name The model and its features
    /// @{
    Image mModelMaskImage;
    models::TargetList mModelTargets;  ///< one target
    /// The vertex behind each point that detectFingerTips() found on the model.
    std::vector<core::cvdata::ShapeAppearance::Point*> mModelPointVertices;
    std::vector<CvPoint> mModelLinePoints;
    std::vector<math::Vector3> mModelLines;
    std::vector<Finger> mModelFingers;  ///< finger k is part k + 1
    /// @}

private:
    /// Owns an OpenCV memory storage.
    struct Storage {
        Storage();
        Storage(const Storage&) = delete;
        Storage& operator=(const Storage&) = delete;
        ~Storage();

        CvMemStorage* memory;
    };

    void computeModelFeatures(modelprojection::GLScene* scene);
    void renderModel(modelprojection::GLScene* scene);
    void findModelPointVertices(const std::vector<CvPoint>& points, const std::vector<bool>& flags);
    void prepareSkinClassifier();

    bool fitModelPose(Image::ColorChannels layout);
    void adjustByKeys(models::Target& target);
    models::Target& addTarget(models::TargetList& out) const;
    void setPose(models::Target& target, const math::Vector& data) const;

    CvSeq* findContours(Image& mask);
    void drawModel(Image& image) const;

    core::State& modelState() const { return *mModelTargets.front()->mStateVec->front(); }
    core::cvdata::Pose& modelPose() const { return *modelState().pose(); }
    core::cvdata::ShapeAppearance& modelShape() const {
        return *mModelTargets.front()->mObjModel->mShapeAppearance;
    }
    void refreshModelPose() const { mWarp->warpUpdate(*mModelTargets.front()->mStateVec, -1); }
    cv::Point2d projectModelPoint(const math::Vector4& position, int cam, int part) const;
    std::vector<cv::Point2d> projectModelVertices() const;

    modelprojection::Warp* mWarp;
    modelprojection::PoseEstimation mPoseEstimation;
    int mCameraIndex;

    core::cvdata::ColorGMM mColorModel;
    std::unique_ptr<core::cvdata::TextureGpu> mInputTexture;
    std::unique_ptr<core::cvdata::TextureGpu> mOutputTexture;
    std::unique_ptr<cvprocess::ColorGMM> mSkinClassifier;
    cv::Mat mStructElement;

    Storage mContourStorage;  ///< contours with their hulls, or lines
    Storage mDefectStorage;
    Image mMaskCopy;  ///< for the contour search to overwrite
    cv::Mat mLineSearchColour;
    cv::Mat mLineSearchGrey;
};

}  // namespace velnor::detector
