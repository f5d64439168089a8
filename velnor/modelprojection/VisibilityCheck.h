#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include <velnor/core/cvdata/features/VisContourSamplePts.h>
#include <velnor/core/util/ParameterContainer.h>
#include <velnor/modelprojection/GLScene.h>

namespace velnor::modelprojection {

namespace detail {
struct ContourPrograms;
class ContourPasses;
}  // namespace detail

/// Samples the contours of posed models that one camera sees, on the GPU.
///
/// The contour is made of the visible silhouette, crease and boundary edges; targets hide each other. Every
/// target gets up to MAX_SAMPLE_POINTS evenly spaced samples, at least a pixel apart and about 100 at most on
/// one edge. An edge that is shorter than the spacing has one candidate, at its middle.
/// The normals on a target's outline point outwards under a 3-D pose, and inwards under a 2-D pose.
///
/// The `mUpToDate` flags of the sample lists ask for work. A sampling sets them all and does nothing while
/// they are all set, whatever the poses did; clear any one to have every target sampled again.
///
/// Apart from the constructor and warpScreen(), everything needs the scene's context, the destructor too. A
/// sampling does not depend on the OpenGL state before it, and gives all of it back but what
/// sampleVisContourPoints() names.
///
/// What each call leaves in the application's OpenGL context: docs/opengl-context.md.
class VisibilityCheck : public core::util::ParameterContainer {
public:
    using SampleLists = std::vector<boost::shared_ptr<core::cvdata::VisContourSamplePts>>;

    /// One more than the number of states that can be sampled at once.
    static constexpr int MAX_NUMBER_OF_TARGETS_PER_SCENE = 200;

    enum Parameter : unsigned int {
        /// bool, false: init() loads the shaders from the working directory. They are installed in
        /// share/velnor/shaders. Programs that the scene already has are not built again.
        SHADERS_FROM_FILES = 0,
        SILHOUETTE_EDGES_ONLY = 1,  ///< bool, false: only the outline of each target is sampled
        MAX_SAMPLE_POINTS = 2,  ///< int, 200: per target, from 1 to the image's width; read at every sampling
        COMPUTE_JACOBIANS = ONLINE,  ///< bool, false: the samples get their derivatives by the pose
        /// unsigned int, 0: a sample is dropped if a nearer, nearly parallel edge of its target is fewer than
        /// so many pixels away
        EDGE_SEARCH_INTERVAL,
        RIDGE_ANGLE,  ///< float, 120: a convex edge is a crease if its faces meet at fewer degrees
        VALLEY_ANGLE  ///< float, 150: the same for a concave edge
    };

    /// Makes no OpenGL call.
    ///
    /// @param models  all models that will be sampled; the list is copied
    /// @param warp    not owned
    /// @param scene   not owned; it has the display lists of the models
    /// @param camera  index of the camera; one outside the sensor list throws ModelProjectionException
    VisibilityCheck(const models::ModelList& models, Warp* warp, GLScene* scene, int camera);
    ~VisibilityCheck() override;

    /// Builds programs and buffers, in place of those of an earlier call; the scene's init() must have run.
    /// It leaves the window's frame buffer bound, and the rest of the OpenGL state as it found it.
    ///
    /// A shader file that does not open and a program that does not link throw ModelProjectionException.
    /// Without integer textures the process ends with code -1.
    void init() override;

    /// @name The steps of init()
    /// Only the buffers' step binds a frame buffer: the window's, at its end.
    /// @{

    /// All three steps, for another list of models.
    void initSampleVisContourPoints(const models::ModelList& models);
    void prepareSampleVisContourPointShaders();
    void prepareSampleVisContourPointFBO();
    void prepareSampleVisContourPointPerObjectModelInfo(const models::ModelList& models);
    /// @}

    /// Samples all targets, unless all lists are up to date and their number stays.
    ///
    /// These throw ModelProjectionException before anything changes: more than 199 states or than the image
    /// has rows, more samples than it has columns, as many edges in all as it has pixels below its top row, a
    /// shape that init() has not seen, whatever GLScene cannot draw, and an occlusion query of the caller's
    /// that is active, since the sampling counts pixels with queries of its own.
    ///
    /// It does not depend on the OpenGL state before it, and gives back all of it but what it leaves set: the
    /// window's frame buffer bound, no program in use, the viewport of the camera, the identity as
    /// projection, GL_TEXTURE as matrix mode (with the application's unit active again), as model-view the
    /// matrix of the last part of the last state that GLScene::modelViewMatrix() gives, and its textures
    /// bound to GL_TEXTURE_2D on units 0 to 2. A call that has nothing to sample makes no OpenGL call.
    /// Conditional rendering must not be active.
    ///
    /// @param states  Warp::warpUpdate() must have run on them
    /// @param models  one per state
    void sampleVisContourPoints(const core::StateList& states, const models::ModelList& models);

    /// One list per state of the last sampling. A list is reused as long as its index is.
    const SampleLists& sampleLists() const { return mSampleLists; }

    /// Projects the samples of one list with a new pose, without asking what is visible now. Does nothing if
    /// the list is up to date, and marks it so otherwise.
    ///
    /// The normals follow, but may point to the other side than after a sampling; an edge that is seen end-on
    /// keeps its normal. An index outside the lists throws ModelProjectionException.
    void warpScreen(const boost::shared_ptr<core::State>& state, int index);

    /// Fills one list per state from what the last sampling left on the GPU. The sampling does so itself.
    /// It binds no frame buffer that the caller sees: those bound for drawing and for reading stay bound.
    void copyContourPointDataToCpu(const core::StateList& states, const models::ModelList& models,
                                   SampleLists& lists);

    /// Draws the last sampling's edge image into the window's back buffer, for inspection. It does not depend
    /// on the OpenGL state before it, and gives back all of it but what it leaves set: the window's frame
    /// buffer and no render buffer bound, the viewport of the camera, a projection from -1 to 1 on all three
    /// axes, the identity as model-view and GL_MODELVIEW as matrix mode, and the edge image bound to
    /// GL_TEXTURE_2D of unit 0. Conditional rendering must not be active.
    void sampleContourDebugOutput();

    /// Tests points against the depth buffer that is bound, with the matrices and the depth test that the
    /// caller has set. The points are drawn; the OpenGL state stays as the caller set it. The first argument
    /// is not used.
    /// @return the number of visible points
    /// @throws ModelProjectionException while an occlusion query of the caller's is active, with nothing
    /// drawn
    int pointQuery(unsigned int, const std::vector<core::cvdata::ShapeAppearance::Point*>& points,
                   std::vector<bool>& visible);

private:
    static void requireNoOcclusionQuery(const std::string& operation);
    void requireInitialised() const;
    int maxSamplePoints() const;
    /// The number of edges of each model. Throws if the sampling does not fit the textures.
    std::vector<int> countEdgeSlots(const models::ModelList& models) const;
    void resizeSampleLists(std::size_t count);

    models::ModelList mModels;
    Warp* mWarp;
    GLScene* mScene;
    int mCamera;
    int mWidth = 0;
    int mHeight = 0;
    std::map<int, std::size_t> mEdgeCounts;  ///< by shape id
    std::unique_ptr<detail::ContourPrograms> mPrograms;
    std::unique_ptr<detail::ContourPasses> mPasses;
    SampleLists mSampleLists;
};

}  // namespace velnor::modelprojection
