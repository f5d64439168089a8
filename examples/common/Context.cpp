/*
 * Lets many scenes come and go on one OpenGL context and counts the GL names alive on it, so that
 * a caller can compare the counts before and after. A Stage opens the context if need be, sets up
 * its scene there and then takes models. Targets are placed and removed as entries of three
 * parallel lists, while models and scene stay.
 */
#include "common/Context.h"

#include <GL/glew.h>

#include <utility>

#include <velnor/core/SystemManager.h>

namespace velnor::examples {

using modelprojection::GLScene;

namespace {

/// Drivers hand names out in rising order, so all that exist are at or a little above a fresh one.
int countNames(GLuint freshName, GLboolean(GLAPIENTRY* exists)(GLuint)) {
    constexpr GLuint kHeadroom = 4096;  // for drivers that fill gaps first
    int count = 0;
    // Name 0 is never an object. With a fresh name of 10, the names 1 to 4105 are tried.
    for (GLuint name = 1; name < freshName + kHeadroom; ++name) {
        count += exists(name);
    }
    return count;
}

}  // namespace

void openContextOnce() {
    static bool open = false;
    if (!std::exchange(open, true)) {
        core::SystemManager::instance().initOpenGLContext(640, 480, 0, 0, "velnor", false);
    }
}

int countGlNames() {
    using namespace core::gl;
    // The probes for frame buffer, program and list are released before the return statement
    // counts, or they could count themselves.
    GLuint frameBuffer = 0;
    glGenFramebuffersEXT(1, &frameBuffer);
    glDeleteFramebuffersEXT(1, &frameBuffer);
    const GLuint program = glCreateProgram();
    glDeleteProgram(program);
    const GLuint list = DisplayList::create().id();

    return countNames(Texture::create().id(), glIsTexture) +
           countNames(RenderBuffer::create().id(), glIsRenderbufferEXT) +
           countNames(Query::create().id(), glIsQueryARB) + countNames(list, glIsList) +
           countNames(frameBuffer, glIsFramebufferEXT) + countNames(program, glIsProgram) +
           countNames(program, glIsShader);
}

Stage::Stage(std::vector<input::ImageSensor> cameraList) : cameras(std::move(cameraList)) {
    // The pointers lead into `cameras`, which must not grow or shrink afterwards.
    for (input::ImageSensor& camera : cameras) {
        sensors.push_back(&camera);
    }
    int width, height;
    cameras.front().projectionLayerSize(width, height);

    openContextOnce();
    scene.setParameter<bool>(GLScene::CREATE_CONTEXT, false);
    scene.setParameter<int>(GLScene::WINDOW_WIDTH, width);
    scene.setParameter<int>(GLScene::WINDOW_HEIGHT, height);
    scene.init();
}

models::ObjModel* Stage::addModel(const Mesh& mesh, const core::cvdata::Pose& poseClass) {
    // The id is the number of models so far: 0, then 1. Models are held by pointer, so the
    // addresses handed out survive growth of the vector.
    ownedModels.push_back(makeModel(static_cast<int>(models.size()), mesh, poseClass));
    models.push_back(ownedModels.back().get());
    scene.prepareDisplayLists(models);
    return models.back();
}

boost::shared_ptr<core::State> Stage::place(models::ObjModel* model, const math::Vector& poseData) {
    stateModels.push_back(model);
    links.push_back(-1);
    return states.emplace_back(posedState(*model, warp, poseData));
}

void Stage::removeTargets() {
    states.clear();
    stateModels.clear();
    links.clear();
}

}  // namespace velnor::examples
