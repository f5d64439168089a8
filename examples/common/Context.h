#pragma once

#include <memory>
#include <vector>

#include <velnor/modelprojection/GLRenderer.h>

#include "common/Shapes.h"

/// One OpenGL context for programs that build many scenes: the tests and the benchmarks.
namespace velnor::examples {

/// Opens the context at the first call.
void openContextOnce();

/// How many textures, buffers, frame buffers, lists, queries, shaders and programs exist.
int countGlNames();

/// Cameras, models and their scene on that context.
struct Stage {
    /// Starts without models. A renderer has the size of the first camera.
    explicit Stage(std::vector<input::ImageSensor> cameraList = {{640, 480, 600.0}});
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    /// Adds a model with the next shape id, and rebuilds the scene's lists.
    models::ObjModel* addModel(const Mesh& mesh, const core::cvdata::Pose& poseClass);
    /// Adds a target to `states`, `stateModels` and `links`.
    boost::shared_ptr<core::State> place(models::ObjModel* model, const math::Vector& poseData);
    void removeTargets();

    std::vector<input::ImageSensor> cameras;
    std::vector<input::ImageSensor*> sensors;
    modelprojection::Warp warp{sensors};
    std::vector<std::unique_ptr<models::ObjModel>> ownedModels;
    models::ModelList models;
    modelprojection::GLScene scene{models, nullptr};

    core::StateList states;
    models::ModelList stateModels;
    std::vector<int> links;  ///< all -1
};

}  // namespace velnor::examples
