// The scene's life cycle: context, textures and the table of display lists.

#include <GL/glew.h>

#include <algorithm>
#include <string>

#include <opencv2/core.hpp>

#include <velnor/core/SystemManager.h>
#include <velnor/modelprojection/GLScene.h>

namespace velnor::modelprojection {

using core::cvdata::Image;
using core::cvdata::TextureGpu;

namespace {

/// The image's bottom row becomes the texture's first, so that v grows upwards.
core::gl::Texture uploadTexture(const Image& image) {
    const GLenum type = TextureGpu::getTexDataTypeByGivenImage(image);
    cv::Mat flipped;
    cv::flip(image.mat(), flipped, 0);

    auto texture = core::gl::Texture::create();
    // Gives the application's unpacking back by hand: a push onto its client attribute stack could fail.
    const core::gl::UnpackGuard tightRows;
    glBindTexture(GL_TEXTURE_2D, texture.id());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glTexImage2D(GL_TEXTURE_2D, 0, 3, image.width(), image.height(), 0,
                 TextureGpu::getTexChannelSeqByGivenImage(image), type, flipped.data);
    return texture;
}

}  // namespace

GLScene::GLScene(models::ModelList& models, cvprocess::GpuStdShaders* shaders)
    : mModels(models), mGpuStdShaders(shaders) {
    addParameter<bool>(CREATE_CONTEXT, true);
    addParameter<bool>(CHECK_CAPABILITIES, true);
    addParameter<int>(WINDOW_X, 0);
    addParameter<int>(WINDOW_Y, 0);
    addParameter<int>(WINDOW_WIDTH, 640);
    addParameter<int>(WINDOW_HEIGHT, 480);
    addParameter<std::string>(WINDOW_NAME, "MainWindow");
}

GLScene::~GLScene() {
    deleteDisplayLists();
}

void GLScene::init() {
    clearParameterStatus();
    if (getParameter<bool>(CREATE_CONTEXT)) {
        // What an earlier init() made belongs to the context that is about to be displaced.
        deleteDisplayLists();
        if (mOwnGpuStdShaders) {
            mOwnGpuStdShaders.reset();
            mGpuStdShaders = nullptr;
        }
        core::SystemManager::instance().initOpenGLContext(
            getParameter<int>(WINDOW_WIDTH), getParameter<int>(WINDOW_HEIGHT), getParameter<int>(WINDOW_X),
            getParameter<int>(WINDOW_Y), "GLSceneMainWindow", getParameter<bool>(CHECK_CAPABILITIES));
        prepareDisplayLists(mModels);
    }
    if (!mGpuStdShaders) {
        mOwnGpuStdShaders = std::make_unique<cvprocess::GpuStdShaders>(false);
        mGpuStdShaders = mOwnGpuStdShaders.get();
    }
}

cvprocess::GpuStdShaders& GLScene::gpuStdShaders() const {
    if (!mGpuStdShaders) {
        throw ModelProjectionException("ERROR: the scene has not been initialised!");
    }
    return *mGpuStdShaders;
}

void GLScene::prepareDisplayLists(const models::ModelList& models) {
    deleteDisplayLists();
    // The uploads bind on unit 0, which this makes active, and set its texture environment. Saved after the
    // deletion, which unbinds the textures it deletes, so that no freed name is bound again.
    const core::gl::UnitZeroTextureGuard callersTexture(GL_TEXTURE_2D);
    for (const models::ObjModel* model : models) {
        const std::size_t id = model->mShapeAppearance->mModelId;
        mShapes.resize(std::max(mShapes.size(), id + 1));
        mShapes[id] = compileShape(*model->mShapeAppearance);
    }
}

void GLScene::deleteDisplayLists() {
    mShapes.clear();
}

GLScene::CompiledShape GLScene::compileShape(const ShapeAppearance& shape) {
    CompiledShape compiled;
    std::vector<unsigned int> textureIds;
    for (const auto& [name, material] : shape.mTextures) {
        material->mTexName = 0;
        if (material->mImage && material->mImage->iplImage()) {
            material->mTexName = compiled.textures.emplace_back(uploadTexture(*material->mImage)).id();
            textureIds.push_back(material->mTexName);
        }
    }

    for (int link = 0; link < shape.mPartCount; ++link) {
        std::array<unsigned int, 7> names{};
        preparePointList(shape.mPoints, link, names[RENDER_POINTS], {});
        prepareEdgeList(shape.mEdges, link, names[RENDER_EDGES], {});
        prepareFaceList(shape, link, names[RENDER_FACES_MATERIAL], true);
        prepareFaceList(shape, link, names[RENDER_FACES], false);
        prepareFaceCodedNormalsList(shape, link, names[RENDER_FACE_CODES]);
        prepareTextureList(shape, link, names[RENDER_TEXTURED], textureIds);
        prepareEdgeFeatureList(shape, link, names[RENDER_FEATURE_EDGES]);
        std::transform(names.begin(), names.end(), compiled.lists.emplace_back().begin(),
                       [](unsigned int name) { return core::gl::DisplayList(name); });
    }
    return compiled;
}

}  // namespace velnor::modelprojection
