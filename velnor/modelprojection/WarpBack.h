#pragma once

#include <memory>
#include <vector>

#include <velnor/modelprojection/GLScene.h>

namespace velnor::modelprojection {

/// A camera model that can also go from pixels back to the surfaces that are seen there, on the GPU.
///
/// It sees the targets as GLScene draws them. Back-projecting and the destructor need the scene's context.
///
/// What each call leaves in the application's OpenGL context: docs/opengl-context.md.
class WarpBack : public Warp {
public:
    /// Both arguments are kept by address. Makes no OpenGL call.
    WarpBack(std::vector<input::ImageSensor*>& sensors, GLScene& scene);
    ~WarpBack() override;

    /// Builds the programs, and the buffers for the camera's image size unless they have that size.
    /// backWarpPoints() calls it. It leaves the OpenGL state as it found it.
    void initBackProjBuffers(int cam);

    /// Finds what is seen at some pixels.
    ///
    /// Each query point looks at the pixel that holds it: pixel (i, j) covers [i, i + 1) x [j, j + 1), and
    /// what the rasteriser drew at its centre (i + 0.5, j + 0.5) is what the query finds. A hit lies on the
    /// ray through the query point itself, at the depth of that surface at the pixel's centre. A point on the
    /// background, outside the image or on a face that is marked as excluded is a miss.
    ///
    /// Lists of the wrong length, more points than the image has pixels, more than 255 states and a shape
    /// with more than 65,536 faces throw ModelProjectionException. All but the number of points are checked
    /// before anything changes; too many points are found once the buffers are built and the camera's
    /// viewport and projection set, which stay, with GL_PROJECTION as matrix mode.
    ///
    /// It does not depend on the OpenGL state before it, and gives back all of it but what it leaves set:
    /// the window's frame buffer bound, no render buffer and no program; the viewport, matrices and matrix
    /// mode of its last pass, which are the camera's viewport, a projection of one unit per pixel with the
    /// origin at the lower left, the identity as model-view and GL_MODELVIEW as matrix mode; and its picture
    /// of picking codes bound to GL_TEXTURE_2D of unit 0, its depth texture to that of unit 1. Conditional
    /// rendering must not be active.
    ///
    /// @param states       warpUpdate() must have run on them
    /// @param models       one per state
    /// @param stateIds     one per state: the id under which it is reported
    /// @param queryPoints  pixels, x right and y down
    /// @param outPoints    one per query point; a hit is written to it, in the frame of its part
    /// @param outNormals   one per query point; the face's normal is written to it, in the same frame
    /// @param targetIds    one per query point. On entry the id that is wanted there, or negative for any; on
    ///                     return the id that was hit, or -1 for a miss or another id.
    /// @param linkIds      one per query point; receives the part that was hit, or -1
    /// @param cam          the camera; one outside the sensor list throws ModelProjectionException
    void backWarpPoints(const core::StateList& states, const models::ModelList& models,
                        const std::vector<int>& stateIds, std::vector<math::Vector2*>& queryPoints,
                        std::vector<math::Vector4*>& outPoints, std::vector<math::Vector4*>& outNormals,
                        std::vector<int>& targetIds, std::vector<int>& linkIds, int cam);

private:
    struct Buffers;
    struct Pick;

    void drawPickingCodes(const core::StateList& states, const models::ModelList& models, int cam);
    void gather(const std::vector<math::Vector2*>& queryPoints);
    std::vector<Pick> readPicks(int count) const;

    GLScene* mScene;
    std::unique_ptr<Buffers> mBuffers;
    GLuint mTargetEncoder = 0;  ///< the programs belong to the scene
    GLuint mReadColorPixels = 0;
};

}  // namespace velnor::modelprojection
