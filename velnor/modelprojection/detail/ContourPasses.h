#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <velnor/modelprojection/GLScene.h>
#include <velnor/modelprojection/detail/ContourPrograms.h>

namespace velnor::modelprojection::detail {

/// What one sampling is asked to do.
struct ContourRequest {
    /// Sets the camera's viewport and projection.
    std::function<void()> setProjection;
    /// Calls one kind of display list for all targets, each inside its query unless those are null.
    std::function<void(GLScene::RENDER_MODE, GLuint* queries)> render;
    std::vector<int> edgeCounts;  ///< per target, the number of its shape's edges
    int maxSamples;
    float ridgeAngleDeg;
    float valleyAngleDeg;
    unsigned int searchPixels;
};

/// One sample as the GPU leaves it.
struct SampleTexel {
    GLuint place;       ///< along the edge, from 0 at its start to 65535 at its end
    GLuint edgeNumber;  ///< from 1
    GLuint normalCode;  ///< 0 where there is no sample
};

/// The five GPU stages of the contour sampling, and the buffers between them.
class ContourPasses {
public:
    /// Ends the process with code -1 without integer textures.
    ContourPasses(cvprocess::GpuStdShaders& lender, int cam, int width, int height);

    /// Leaves one row of samples per target on the GPU.
    /// @pre the request fits the textures
    void run(const ContourPrograms& programs, const ContourRequest& request);
    /// The first `columns` samples of the first `rows` targets, row after row. The frame buffers bound before
    /// are bound again afterwards.
    std::vector<SampleTexel> readSamples(int columns, int rows) const;
    /// Draws the edge image into the window, and leaves the window's frame buffer bound.
    void showEdgeImage(GLuint program) const;

private:
    using TextureGpu = core::cvdata::TextureGpu;

    void markTargets(GLuint program, const ContourRequest& request);
    void drawEdges(GLuint program, const ContourRequest& request);
    void countCandidates(GLuint program, const ContourRequest& request);
    void sumIntervals(GLuint program, const ContourRequest& request);
    void placeSamples(GLuint program, const ContourRequest& request);

    /// Makes a program current and gives it whichever of the shared uniforms it has.
    void use(GLuint program, const ContourRequest& request) const;
    std::vector<GLuint> queryNames(std::size_t count);
    void readVisiblePixels(std::size_t count);

    int mWidth;
    int mHeight;
    cvprocess::GpuStdShaders::BorrowedFbo mFbo;
    std::unique_ptr<TextureGpu> mEdgeImage;  ///< stages 1 and 2
    std::unique_ptr<TextureGpu> mSamples;    ///< stage 5
    std::unique_ptr<TextureGpu> mCounts;     ///< stages 3 and 4
    std::unique_ptr<TextureGpu> mDepth;      ///< of the edge image
    std::vector<core::gl::Query> mQueries;   ///< per target
    std::vector<GLint> mSlotRanges;          ///< per target, its first slot and the one beyond its last
    std::vector<GLint> mVisiblePixels;       ///< per target, the length of its visible contour
    cv::Size mSampledBlock;                  ///< the columns and rows of mSamples that the last run wrote
};

}  // namespace velnor::modelprojection::detail
