// Projection set-up and the drawing of posed models.

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

#include <velnor/math/Units.h>
#include <velnor/modelprojection/GLScene.h>
#include <velnor/modelprojection/detail/CameraIndex.h>

namespace velnor::modelprojection {

using core::StateList;
using core::cvdata::Pose;
using models::ModelList;

namespace {

// Slack in front of and behind the bounding spheres, so that a surface touching its sphere is not
// cut by a clipping plane and a model of radius 0 still gets a depth range.
constexpr double kDepthMargin = 0.1f;      // model units
constexpr double kFarthestNear = 65000.0;  // model units
constexpr double kNearOverFar = 1e-3;      // for targets that reach the camera

// Compares the list lengths before it indexes any of them, so the other functions can walk states,
// models and links with one counter. A longer links list passes and its surplus entries are never
// read.
void requirePairs(const StateList& states, const ModelList& models, const std::vector<int>& links) {
    if (states.size() != models.size()) {
        throw ModelProjectionException("ERROR: state and object model vectors have different size!");
    }
    if (links.size() < states.size()) {
        throw ModelProjectionException("ERROR: the link selection needs one entry per state!");
    }
    for (std::size_t k = 0; k < states.size(); ++k) {
        const int poseParts = states[k]->pose()->mNumParts;
        // With -1 the pose sets the number of parts needed, so a pose of 3 parts on a shape of 2
        // throws, while link 1 needs 2 parts and passes. A link of -2 would need -1 parts and slip
        // through the comparison below, which is why values under -1 have a test of their own.
        const int needed = links[k] == -1 ? poseParts : links[k] + 1;
        if (links[k] < -1 || needed > std::min(poseParts, models[k]->mShapeAppearance->mPartCount)) {
            throw ModelProjectionException("ERROR: a selected link is not part of the pose and the shape!");
        }
    }
}

/// Whether the poses are 2-D. Throws if they are mixed with 3-D poses.
bool are2d(const StateList& states) {
    const auto any = [&](bool (Pose::*is)() const) {
        return std::any_of(states.begin(), states.end(),
                           [&](const auto& state) { return (state->pose()->*is)(); });
    };
    if (any(&Pose::is2d) && any(&Pose::is3d)) {
        throw ModelProjectionException("ERROR: targets are of different pose classes!");
    }
    // An empty list gives false and so takes the perspective path.
    return any(&Pose::is2d);
}

void requireCachedCamera(const StateList& states, int cam) {
    for (const auto& state : states) {
        detail::requireCachedCamera(*state->pose(), cam);
    }
}

template <typename Visitor>
void forEachLink(const core::State& state, int selection, Visitor visit) {
    // Selection -1 runs from 0 to the last part of the pose; selection 2 runs from 2 to 3 and
    // visits one part. The range is not checked here, so callers run requirePairs() first.
    const int end = selection == -1 ? state.pose()->mNumParts : selection + 1;
    for (int link = std::max(selection, 0); link < end; ++link) {
        visit(link);
    }
}

/// Calls `visit(pose, link, radius)` for the bounding sphere of every selected part.
template <typename Visitor>
void forEachSphere(const StateList& states, const ModelList& models, const std::vector<int>& links,
                   Visitor visit) {
    for (std::size_t k = 0; k < states.size(); ++k) {
        forEachLink(*states[k], links[k], [&](int link) {
            double radius = 0.0;
            models[k]->mShapeAppearance->getCircumCircleRadius(radius, link);
            visit(*states[k]->pose(), link, radius);
        });
    }
}

// Repairs the depth range before handing it to gluPerspective, which needs 0 < near < far. The far
// plane comes first because the near plane is derived from it: a part at depth 0.5 with radius 1
// gives near -0.6 and far 1.6, and near becomes 0.0016. With nothing in front of the camera the
// values arrive as 65000 and 0 and leave as 0.001 and 1.
void multiplyPerspective(int width, int height, double focalLength, double near, double far) {
    if (far <= 0.0) {
        far = 1.0;
    }
    if (near <= 0.0 || near >= far) {
        near = kNearOverFar * far;
    }
    // Only the vertical angle comes from the focal length; the aspect ratio carries it over to the
    // width. A height of 480 and a focal length of 480 give 2 * atan(0.5), about 53.13 degrees.
    const double fovyDeg = math::Units::toDeg(2.0 * std::atan2(0.5 * height, focalLength));
    const double aspect = static_cast<double>(width) / height;
    gluPerspective(static_cast<float>(fovyDeg), static_cast<float>(aspect), near, far);
}

// Keeps the order of the targets, so that position k still matches links[k], queries[k] and the
// fog coordinate k.
std::pair<StateList, ModelList> currentStates(const models::TargetList& targets, unsigned int idx) {
    std::pair<StateList, ModelList> lists;
    for (const auto& target : targets) {
        lists.first.push_back(target->mCurrentStates.at(idx));
        lists.second.push_back(target->mObjModel);
    }
    return lists;
}

}  // namespace

void GLScene::setOpenGlProjection(const StateList& states, const ModelList& models,
                                  input::ImageSensor& sensor, int cam, std::vector<int>& links) const {
    // All checks come before the first OpenGL call, so a throw leaves viewport, matrix mode and
    // projection untouched.
    requirePairs(states, models, links);
    const bool flat = are2d(states);
    if (!flat) {
        requireCachedCamera(states, cam);
    }

    int width, height;
    double focalLength;
    sensor.projectionLayerSize(width, height, focalLength);
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();

    if (flat) {
        double reach = 0.0;
        forEachSphere(states, models, links,
                      [&](const Pose&, int, double radius) { reach = std::max(reach, radius); });
        // The range is symmetric about zero because a 2-D pose has no depth to offset it; the
        // largest selected radius decides it for all targets.
        glOrtho(-0.5 * width, 0.5 * width, -0.5 * height, 0.5 * height, -kDepthMargin - reach,
                reach + kDepthMargin);
    } else {
        // Starts with an inverted range that each sphere in turn widens: depth 5 and radius 1 give
        // near 3.9 and far 6.1. The near plane can never lie beyond its starting value, however
        // distant the targets are.
        double near = kFarthestNear;
        double far = 0.0;
        forEachSphere(states, models, links, [&](const Pose& pose, int link, double radius) {
            const double z = (*pose.mCamT)[cam][link][14];
            // One infinite depth would stretch the far plane to infinity and spoil the range for
            // the other parts.
            if (std::isfinite(z)) {
                near = std::min(near, z - radius - kDepthMargin);
                far = std::max(far, z + radius + kDepthMargin);
            }
        });
        multiplyPerspective(width, height, focalLength, near, far);
    }
}

void GLScene::setOpenGlProjection(const models::TargetList& targets, unsigned int idx,
                                  input::ImageSensor& sensor, int cam, std::vector<int>& links) const {
    const auto [states, models] = currentStates(targets, idx);
    setOpenGlProjection(states, models, sensor, cam, links);
}

void GLScene::renderScene(const StateList& states, const ModelList& models, RENDER_MODE mode, int cam,
                          std::vector<int>& links, unsigned int* queries) {
    glMatrixMode(GL_MODELVIEW);
    requireLists(states, models, links);  // so that no query is left open
    // modelViewMatrix() makes the same check, but there it would throw between the begin and the
    // end of a query.
    requireCachedCamera(states, cam);
    for (std::size_t k = 0; k < states.size(); ++k) {
        if (queries) {
            glBeginQueryARB(GL_SAMPLES_PASSED_ARB, queries[k]);
        }
        forEachLink(*states[k], links[k], [&](int link) {
            renderSingleObject(states[k].get(), models[k], mode, static_cast<int>(k), cam, link);
        });
        if (queries) {
            glEndQueryARB(GL_SAMPLES_PASSED_ARB);
        }
    }
}

void GLScene::renderScene(const models::TargetList& targets, unsigned int idx, RENDER_MODE mode, int cam,
                          std::vector<int>& links, unsigned int* queries) {
    const auto [states, models] = currentStates(targets, idx);
    renderScene(states, models, mode, cam, links, queries);
}

void GLScene::renderSingleObject(const core::State* state, const models::ObjModel* model, RENDER_MODE mode,
                                 int fogCoord, int cam, int link) {
    // Fetched before any OpenGL call, so an unknown shape or part throws before the matrix is
    // replaced.
    const CompiledShape& shape = compiledShape(*model, link);
    glMatrixMode(GL_MODELVIEW);
    // Loads the matrix instead of multiplying, so nothing carries over from the part drawn before
    // and no push or pop is needed.
    glLoadMatrixd(modelViewMatrix(*state->pose(), cam, link).data());
    // The textured list binds a texture only at a face with a material. Faces that come before the
    // first such face would otherwise show whatever the previous shape left bound.
    if (mode == RENDER_TEXTURED && !shape.textures.empty()) {
        glBindTexture(GL_TEXTURE_2D, shape.textures.front().id());
    }
    glFogCoordf(static_cast<float>(fogCoord));
    glCallList(shape.lists[link][mode].id());
}

// Negating the second and third row turns a camera that looks along +z with y down into OpenGL's
// eye frame, which looks along -z with y up. A part at (1, 2, 5) lands at (1, -2, -5). The fourth
// entry of each column is written as a constant, not taken from the pose.
std::array<double, 16> GLScene::modelViewMatrix(const Pose& pose, int cam, int link) {
    detail::requireCachedCamera(pose, cam);
    const std::vector<double>& T = (*pose.mCamT)[cam][link];
    return {T[0], -T[1], -T[2],  0.0, T[4],  -T[5],  -T[6],  0.0,
            T[8], -T[9], -T[10], 0.0, T[12], -T[13], -T[14], 1.0};
}

void GLScene::requireDrawable(const StateList& states, const ModelList& models,
                              const std::vector<int>& links) const {
    requireLists(states, models, links);
    // Called only for its throw on mixed pose classes; the result is not needed.
    are2d(states);
}

void GLScene::requireLists(const StateList& states, const ModelList& models,
                           const std::vector<int>& links) const {
    requirePairs(states, models, links);
    for (std::size_t k = 0; k < states.size(); ++k) {
        forEachLink(*states[k], links[k], [&](int link) { compiledShape(*models[k], link); });
    }
}

const GLScene::CompiledShape& GLScene::compiledShape(const models::ObjModel& model, int link) const {
    const std::size_t id = model.mShapeAppearance->mModelId;
    // The cast turns a negative link into a huge number, so one comparison rejects both ends. An
    // unresolved -1 therefore throws here too.
    if (id >= mShapes.size() || static_cast<std::size_t>(link) >= mShapes[id].lists.size()) {
        throw ModelProjectionException("ERROR: the scene has no display lists for shape " +
                                       std::to_string(id) + "!");
    }
    return mShapes[id];
}

}  // namespace velnor::modelprojection
