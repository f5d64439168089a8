#pragma once

#include <array>
#include <memory>
#include <vector>

#include <velnor/core/util/ParameterContainer.h>
#include <velnor/cvprocess/gpuStdShaders/GpuStdShaders.h>
#include <velnor/modelprojection/Warp.h>

namespace velnor::modelprojection {

/// The application's object models as OpenGL display lists, and the drawing of posed models through them.
///
/// Build the scene and call init() before anything else that uses the GPU. Apart from the constructor,
/// everything needs the scene's context to be current, the destructor too. A second scene in one process
/// should clear CREATE_CONTEXT, because a new context displaces the first.
///
/// In the drawing operations model k belongs to state k, and `links[k]` selects one of its parts, or all with
/// -1. Warp::warpUpdate() must have run on the states. Lists of different lengths, a part that does not
/// exist, a shape without display lists and a camera `cam` that a pose's cache does not hold throw
/// ModelProjectionException; the cache holds the cameras of the sensor list.
///
/// The drawing operations are the steps that the other GPU operations take between saving and giving back
/// the OpenGL state, so they save nothing themselves.
///
/// What each call leaves in the application's OpenGL context: docs/opengl-context.md.
class GLScene : public core::util::ParameterContainer {
public:
    using ShapeAppearance = core::cvdata::ShapeAppearance;

    /// All are offline parameters.
    enum Parameter : unsigned int {
        CREATE_CONTEXT,      ///< bool, true: init() opens a context and builds the lists
        CHECK_CAPABILITIES,  ///< bool, true: see core::SystemManager::initOpenGLContext()
        WINDOW_X,            ///< int, 0
        WINDOW_Y,            ///< int, 0
        WINDOW_WIDTH,        ///< int, 640; also the default width of a renderer
        WINDOW_HEIGHT,       ///< int, 480; also the default height of a renderer
        WINDOW_NAME          ///< std::string, "MainWindow"; for the application, the scene does not read it
    };

    /// The display lists that every part of every shape has.
    enum RENDER_MODE {
        RENDER_POINTS,
        RENDER_EDGES,
        RENDER_FACES_MATERIAL,  ///< a face without a material keeps that of the face drawn before it
        RENDER_FACES,           ///< without materials
        RENDER_FACE_CODES,      ///< red is the low byte of the face's index and green the high byte
        RENDER_TEXTURED,        ///< with materials and textures
        RENDER_FEATURE_EDGES    ///< with the adjacency that VisibilityCheck reads
    };

    /// @param models   kept by address
    /// @param shaders  lends frame buffers and programs to the scene's users; not owned. With null, init()
    ///                 creates one.
    GLScene(models::ModelList& models, cvprocess::GpuStdShaders* shaders);
    /// If init() created the GpuStdShaders, this leaves no program in use, as the destruction of a filter
    /// does.
    ~GLScene() override;

    /// Opens a context and builds the lists. Without CREATE_CONTEXT the application has made a context
    /// current and initialised GLEW before, and calls prepareDisplayLists() itself. Creating the
    /// GpuStdShaders changes no OpenGL state.
    ///
    /// A second context displaces the first, so whatever has used the scene until then must be built anew.
    void init() override;

    /// Throws ModelProjectionException if there is none yet, which means that init() has not run.
    cvprocess::GpuStdShaders& gpuStdShaders() const;

    /// Replaces all lists and textures by those of `models`. Of shapes that share an id the last is kept.
    ///
    /// Needs no level of either attribute stack and throws nothing itself, also while the application's
    /// stacks are full. The textures are uploaded on unit 0 from the images' rows, tightly packed whatever
    /// the application's unpacking and pixel transfer. All that this changes is given back by hand
    /// afterwards: the unit's 2-D texture and texture environment, the active unit, the unpack row length,
    /// skipped pixels and rows, byte swapping and alignment, the pixel-unpack buffer binding and the
    /// pixel-transfer scales, biases and maps. So the OpenGL state stays as it was found.
    void prepareDisplayLists(const models::ModelList& models);
    /// Deleting a texture that is bound leaves no texture bound in its place.
    void deleteDisplayLists();

    /// @name List builders
    /// Each compiles the items of one part and writes the name of the new list, which the caller owns, to
    /// `list`. `colours` has three values from 0 to 255 for every item, or is ignored.
    /// @{
    void preparePointList(const std::vector<ShapeAppearance::Point*>& points, int link, unsigned int& list,
                          const std::vector<double*>& colours);
    void prepareEdgeList(const std::vector<ShapeAppearance::Edge*>& edges, int link, unsigned int& list,
                         const std::vector<double*>& colours);
    void prepareFaceList(const ShapeAppearance& shape, int link, unsigned int& list, bool withMaterial);
    void prepareFaceCodedNormalsList(const ShapeAppearance& shape, int link, unsigned int& list);
    /// Binds the names that the upload left in the materials; `textureIds` lists the same names.
    void prepareTextureList(const ShapeAppearance& shape, int link, unsigned int& list,
                            std::vector<unsigned int>& textureIds);
    /// An edge that only one face has, even if more than once, is a boundary edge.
    void prepareEdgeFeatureList(const ShapeAppearance& shape, int link, unsigned int& list);
    /// @}

    /// Sets the viewport to the camera's image, and a projection whose depth range just holds the targets.
    /// GL_PROJECTION is the matrix mode afterwards; nothing else changes, and nothing does before a throw.
    ///
    /// The projection is orthographic in pixels for 2-D poses and perspective for 3-D poses; a mixture of the
    /// two throws. It is centred on the image centre and has one focal length, whatever the intrinsics are.
    /// A near plane at or behind the camera is moved to a thousandth of the far plane. Parts whose depth is
    /// not finite are ignored, and if nothing is in front of the camera the far plane is at 1. Only 3-D poses
    /// have their cache read, and their camera checked, here.
    void setOpenGlProjection(const core::StateList& states, const models::ModelList& models,
                             input::ImageSensor& sensor, int cam, std::vector<int>& links) const;
    /// The same for the current state `idx` of every target.
    void setOpenGlProjection(const models::TargetList& targets, unsigned int idx, input::ImageSensor& sensor,
                             int cam, std::vector<int>& links) const;

    /// Calls the lists of all targets in the present OpenGL state, with each target's index as fog
    /// coordinate. The bottom row of a transform is not used, so a projective pose is drawn by its affine
    /// part.
    ///
    /// `queries` is null, or has for every target an occlusion query that counts its samples.
    ///
    /// Afterwards GL_MODELVIEW is the matrix mode, also after a throw, and the model-view matrix is that of
    /// the last part drawn; the last target's index is the fog coordinate; for RENDER_TEXTURED a shape's
    /// first texture is bound to GL_TEXTURE_2D of the active unit before its lists. The lists set as they
    /// draw the current normal, colour or texture coordinates, the front materials and, in the textured
    /// lists, the textures of the faces.
    void renderScene(const core::StateList& states, const models::ModelList& models, RENDER_MODE mode,
                     int cam, std::vector<int>& links, unsigned int* queries);
    /// The same for the current state `idx` of every target.
    void renderScene(const models::TargetList& targets, unsigned int idx, RENDER_MODE mode, int cam,
                     std::vector<int>& links, unsigned int* queries);
    /// Draws one part of one target, and leaves what renderScene() leaves.
    void renderSingleObject(const core::State* state, const models::ObjModel* model, RENDER_MODE mode,
                            int fogCoord, int cam, int link);

    /// The OpenGL model-view matrix of a part, column by column: the camera's frame with y and z negated.
    static std::array<double, 16> modelViewMatrix(const core::cvdata::Pose& pose, int cam, int link);

    /// Throws what the drawing operations would throw for these arguments; makes no OpenGL call.
    void requireDrawable(const core::StateList& states, const models::ModelList& models,
                         const std::vector<int>& links) const;

private:
    /// What OpenGL holds of one shape.
    struct CompiledShape {
        std::vector<core::gl::Texture> textures;
        std::vector<std::array<core::gl::DisplayList, 7>> lists;  ///< [link][RENDER_MODE]
    };

    CompiledShape compileShape(const ShapeAppearance& shape);
    const CompiledShape& compiledShape(const models::ObjModel& model, int link) const;
    void requireLists(const core::StateList& states, const models::ModelList& models,
                      const std::vector<int>& links) const;

    models::ModelList& mModels;
    std::vector<CompiledShape> mShapes;  ///< by shape id
    cvprocess::GpuStdShaders* mGpuStdShaders;
    std::unique_ptr<cvprocess::GpuStdShaders> mOwnGpuStdShaders;
};

}  // namespace velnor::modelprojection
