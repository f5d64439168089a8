// Set-up and the checks around a sampling. The GPU's share is in detail/ContourPasses.

#include <GL/glew.h>

#include <algorithm>

#include <boost/make_shared.hpp>

#include <velnor/modelprojection/VisibilityCheck.h>
#include <velnor/modelprojection/detail/ContourPasses.h>

namespace velnor::modelprojection {

using core::StateList;
using core::cvdata::ShapeAppearance;
using models::ModelList;

// The sampling works with the image size read here and not again, so a projection layer that
// changes its size later does not reach the textures or the limits. An index outside the sensor
// list throws from sensor(), and no object comes into being.
VisibilityCheck::VisibilityCheck(const ModelList& models, Warp* warp, GLScene* scene, int camera)
    : mModels(models), mWarp(warp), mScene(scene), mCamera(camera) {
    addParameter<bool>(SHADERS_FROM_FILES, false);
    addParameter<bool>(SILHOUETTE_EDGES_ONLY, false);
    addParameter<int>(MAX_SAMPLE_POINTS, 200);
    addParameter<bool>(COMPUTE_JACOBIANS, false);
    addParameter<unsigned int>(EDGE_SEARCH_INTERVAL, 0);
    addParameter<float>(RIDGE_ANGLE, 120.0f);
    addParameter<float>(VALLEY_ANGLE, 150.0f);
    warp->sensor(camera).projectionLayerSize(mWidth, mHeight);
}

// Defined here because the header only declares ContourPrograms and ContourPasses, and a
// unique_ptr needs the complete type to delete its object.
VisibilityCheck::~VisibilityCheck() = default;

void VisibilityCheck::init() {
    clearParameterStatus();
    initSampleVisContourPoints(mModels);
}

void VisibilityCheck::initSampleVisContourPoints(const ModelList& models) {
    prepareSampleVisContourPointShaders();
    prepareSampleVisContourPointFBO();
    prepareSampleVisContourPointPerObjectModelInfo(models);
}

void VisibilityCheck::prepareSampleVisContourPointShaders() {
    // The two flags are read only at this step, so changing them has no effect until it runs
    // again. The new set is complete before it replaces the old one; if building it throws, the
    // old set stays in place.
    mPrograms = std::make_unique<detail::ContourPrograms>(*mScene->gpuStdShaders().getGlShaderMgr(),
                                                          getParameter<bool>(SHADERS_FROM_FILES),
                                                          getParameter<bool>(SILHOUETTE_EDGES_ONLY));
}

void VisibilityCheck::prepareSampleVisContourPointFBO() {
    mPasses = std::make_unique<detail::ContourPasses>(mScene->gpuStdShaders(), mCamera, mWidth, mHeight);
}

void VisibilityCheck::prepareSampleVisContourPointPerObjectModelInfo(const ModelList& models) {
    // Without this, shapes of an earlier list would still pass the check in countEdgeSlots().
    mEdgeCounts.clear();
    for (const models::ObjModel* model : models) {
        // Models that share a shape id share one entry. The count is kept so that countEdgeSlots()
        // can tell when a shape has gained or lost edges since.
        mEdgeCounts[model->mShapeAppearance->mModelId] = model->mShapeAppearance->mEdges.size();
    }
}

void VisibilityCheck::sampleVisContourPoints(const StateList& states, const ModelList& models) {
    if (states.size() >= MAX_NUMBER_OF_TARGETS_PER_SCENE) {
        throw ModelProjectionException("ERROR: too many states for contour sampling!");
    }
    // Decided before requireInitialised(), so an empty list is accepted even before init().
    if (states.empty()) {
        mSampleLists.clear();
        return;
    }
    // The size is compared too, because the flags alone would not show that a state was added or
    // removed. Replacing a state or model by another while the count stays is not noticed here.
    if (states.size() == mSampleLists.size() &&
        std::all_of(mSampleLists.begin(), mSampleLists.end(),
                    [](const auto& list) { return list->mUpToDate; })) {
        return;
    }

    requireInitialised();
    requireNoOcclusionQuery("contour sampling");
    std::vector<int> allLinks(states.size(), -1);
    mScene->requireDrawable(states, models, allLinks);
    // Both callbacks capture the arguments and allLinks by reference, so the request must not
    // outlive this call. countEdgeSlots() and maxSamplePoints() may throw while the request is
    // being put together, which is why no list is touched until it is complete.
    const detail::ContourRequest request{
        [&] { mScene->setOpenGlProjection(states, models, mWarp->sensor(mCamera), mCamera, allLinks); },
        [&](GLScene::RENDER_MODE mode, GLuint* queries) {
            mScene->renderScene(states, models, mode, mCamera, allLinks, queries);
        },
        countEdgeSlots(models),
        maxSamplePoints(),
        getParameter<float>(RIDGE_ANGLE),
        getParameter<float>(VALLEY_ANGLE),
        getParameter<unsigned int>(EDGE_SEARCH_INTERVAL)};

    // Must come before the read-back, which throws unless there is one list per state.
    resizeSampleLists(states.size());
    mPasses->run(*mPrograms, request);
    copyContourPointDataToCpu(states, models, mSampleLists);
    // A sampling ends on the window's frame buffer; the read-back alone binds none.
    cvprocess::GlFbo::disable();
    // The flags are set only after the read-back, so an exception on the way does not mark lists
    // that were never filled.
    for (const auto& list : mSampleLists) {
        list->mUpToDate = true;
    }
}

void VisibilityCheck::sampleContourDebugOutput() {
    requireInitialised();
    mPasses->showEdgeImage(mPrograms->debugOutput);
}

int VisibilityCheck::pointQuery(unsigned int, const std::vector<ShapeAppearance::Point*>& points,
                                std::vector<bool>& visible) {
    // OpenGL allows one active query per target, so glBeginQueryARB would fail inside a query of
    // the caller's.
    requireNoOcclusionQuery("the point query");
    const core::gl::AttribGuard polygonMode(GL_POLYGON_BIT);
    glPolygonMode(GL_FRONT_AND_BACK, GL_POINT);
    std::vector<core::gl::Query> queries;
    // Each point has its own query, so that a count belongs to one point. All queries are issued
    // before a result is fetched, which spares a wait for the GPU after every point.
    for (const ShapeAppearance::Point* point : points) {
        glBeginQueryARB(GL_SAMPLES_PASSED_ARB, queries.emplace_back(core::gl::Query::create()).id());
        glBegin(GL_POINTS);
        glVertex4dv(point->mPosition.data());
        glEnd();
        glEndQueryARB(GL_SAMPLES_PASSED_ARB);
    }
    glFinish();

    visible.clear();
    for (const core::gl::Query& query : queries) {
        GLint passed = 0;
        glGetQueryObjectivARB(query.id(), GL_QUERY_RESULT_ARB, &passed);
        visible.push_back(passed > 0);
    }
    return static_cast<int>(std::count(visible.begin(), visible.end(), true));
}

void VisibilityCheck::requireNoOcclusionQuery(const std::string& operation) {
    if (core::gl::isOcclusionQueryActive()) {
        throw ModelProjectionException("ERROR: an occlusion query of the application is active, and " +
                                       operation + " needs queries of its own!");
    }
}

void VisibilityCheck::requireInitialised() const {
    // Programs and passes come from separate steps of init(), so one may exist without the other.
    if (!mPrograms || !mPasses) {
        throw ModelProjectionException("ERROR: the visibility check has not been initialised!");
    }
}

int VisibilityCheck::maxSamplePoints() const {
    const int count = getParameter<int>(MAX_SAMPLE_POINTS);
    // A target's samples lie side by side in one row of texels, so the image width is the limit.
    // The default of 200 therefore throws for an image 160 pixels wide.
    if (count < 1 || count > mWidth) {
        throw ModelProjectionException(
            "ERROR: the number of sample points must be between 1 and the image width!");
    }
    return count;
}

std::vector<int> VisibilityCheck::countEdgeSlots(const ModelList& models) const {
    // Each target takes a row of its own in the sample texture.
    if (static_cast<int>(models.size()) > mHeight) {
        throw ModelProjectionException("ERROR: more states than image rows for contour sampling!");
    }
    std::vector<int> counts;
    std::size_t slots = 0;
    for (const models::ObjModel* model : models) {
        const ShapeAppearance& shape = *model->mShapeAppearance;
        const auto known = mEdgeCounts.find(shape.mModelId);
        if (known == mEdgeCounts.end() || known->second != shape.mEdges.size()) {
            throw ModelProjectionException("ERROR: the visibility check was not initialised with shape " +
                                           std::to_string(shape.mModelId) + "!");
        }
        counts.push_back(static_cast<int>(known->second));
        // Slots are counted per model and not per shape: two models with one shape of 500 edges
        // take 1000.
        slots += known->second;
    }
    // The cast comes before the multiplication, so the product is not computed as an int. An image
    // of 640 x 480 gives 479 * 640 = 306560, and 306559 edges are the most that pass.
    if (slots >= static_cast<std::size_t>(mHeight - 1) * mWidth) {  // the top row holds the sums
        throw ModelProjectionException("ERROR: too many edges for contour sampling!");
    }
    return counts;
}

void VisibilityCheck::resizeSampleLists(std::size_t count) {
    if (count == mSampleLists.size()) {
        return;
    }
    // If the sampling after a resize throws, the next call finds the right number of lists. Going
    // from 3 states to 2 would then leave two lists still marked as up to date, and that call
    // would return with old samples.
    for (const auto& list : mSampleLists) {
        list->mUpToDate = false;
    }
    // Growing with resize() alone would add null pointers. The resize() after the loop thus only
    // ever shrinks, and lists that remain keep their address for those who hold them.
    while (mSampleLists.size() < count) {
        mSampleLists.push_back(boost::make_shared<core::cvdata::VisContourSamplePts>());
    }
    mSampleLists.resize(count);
}

}  // namespace velnor::modelprojection
