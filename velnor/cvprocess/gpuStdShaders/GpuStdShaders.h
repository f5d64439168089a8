#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <velnor/core/util/ParameterContainer.h>
#include <velnor/cvprocess/gpuStdShaders/GlFbo.h>
#include <velnor/cvprocess/gpuStdShaders/GlShaderMgr.h>
#include <velnor/platform/corebase/TextureGpu.h>
#include <velnor/platform/corebase/gl/GlState.h>

namespace velnor::cvprocess {

/// Base of the GPU filters: draws one or two rectangle textures through a GLSL program into a third.
///
/// Call prepareExecution() whenever the textures change, then execute() as often as needed. The textures are
/// the caller's and must outlive their runs. A source of another size is stretched over the destination.
/// Everything needs the context, the destructor too.
///
/// A run does not depend on the OpenGL state before it, and gives back all of it but what it leaves set: the
/// filter's frame-buffer object bound, with the destination at colour attachment 1 as its draw buffer (select
/// that attachment for reading to download the result, and call GlFbo::disable() to draw into the window
/// again); the sources bound to units 0 and 1, the last of them active; no program and no depth test; and the
/// viewport, projection and model-view matrices of the destination, with the model-view as matrix mode.
///
/// A run holds a core::gl::DrawStateGuard from its init to its clean-up stage, and refuses, before anything
/// changes, with the core::Exception of that guard:
///   - "ERROR: the OpenGL attribute stack is full, so the application's state cannot be kept!" when fewer
///     than two levels of the attribute stack are free (one inside an operation that holds a guard already);
///   - "ERROR: the OpenGL client attribute stack is full, so the application's state cannot be kept!" when
///     no level of the client attribute stack is free, outside such an operation;
///   - "ERROR: the application's current program is flagged for deletion, and switching away from it would
///     delete it!".
/// When anything between the stages throws, the run ends its guard before the exception leaves execute(),
/// so the caller's state is back but for what the init stage had set that no guard keeps: the viewport,
/// matrices and matrix mode of the destination, and the sources bound on their units. Conditional rendering
/// must not be active during a run.
///
/// On its own, an object of this class lends frame-buffer objects and a program registry to a scene's users.
class GpuStdShaders : public core::util::ParameterContainer {
public:
    using TextureGpu = core::cvdata::TextureGpu;
    /// A frame-buffer object that goes back to its lender with the handle, unless the lender has gone first.
    using BorrowedFbo = std::unique_ptr<GlFbo, std::function<void(GlFbo*)>>;

    /// Ends the process with code -1 without rectangle textures.
    /// @param additionalInput  whether the filter reads a second source
    explicit GpuStdShaders(bool additionalInput);
    ~GpuStdShaders() override;

    void init() override { clearParameterStatus(); }

    /// Runs the filter; the destination is complete on return.
    virtual void execute();

    /// Limits the following runs to rectangles of the destination, given in texels with (x1, y1) just
    /// outside.
    virtual void addROI(int x0, int y0, int x1, int y1);
    virtual void resetROIs();

    /// For a filter with one source.
    virtual void prepareExecution(TextureGpu& src, TextureGpu& dst);
    /// For a filter with two sources.
    virtual void prepareExecution(TextureGpu& src1, TextureGpu& src2, TextureGpu& dst);

    /// @name The stages of a run, for derived filters
    /// @{

    /// Compiles the geometry: one quad over the destination, or one per region of interest.
    virtual void prepareDisplayList();
    /// Sets viewport and matrices so that one unit is one texel of the destination.
    virtual void setGlOne2OneTexelMapping();
    /// Saves the caller's state and sets the default draw state, then binds destination, sources and
    /// program. Uniforms and any state of the filter's own are set after it. A derived filter calls it
    /// through runStages(), which also gives the state back if something throws.
    virtual void executeInitStage();
    /// Waits for the result, switches program and textures off and gives the caller's state back, but for
    /// what a run leaves set.
    virtual void executeCleanUpStage() const;
    /// @}

    /// The frame-buffer object of that name and id, which becomes the one that runs draw into. The name
    /// "_ENFORCE_NEW_" gives a new object every time. This object owns them all.
    GlFbo* getGlFbo(const std::string& name, int id);
    /// A new frame-buffer object for a user that may be rebuilt many times in the life of this object.
    BorrowedFbo borrowGlFbo(int id);
    GlShaderMgr* getGlShaderMgr() { return mGlShaderMgr.get(); }

protected:
    /// A run: executeInitStage(), then `draw` (uniforms and geometry), then executeCleanUpStage(). If any of
    /// them throws, the state guard ends before the exception goes on, as the class comment says.
    void runStages(const std::function<void()>& draw);
    /// Takes a frame-buffer object for the filter and builds its program from a fragment shader.
    void buildProgram(const std::string& key, const std::string& fragmentSource);
    /// The same for a program of several stages; see GlShaderMgr::buildProgram().
    void buildProgram(const std::string& key, const std::vector<GlShaderMgr::Stage>& stages,
                      const char* fragmentOutput);
    GLint uniformLocation(const std::string& name) const;
    /// A line of GLSL that defines a macro, for programs whose text depends on the filter's options.
    static std::string define(const std::string& name, int value);

    /// Makes what `draw` calls the filter's geometry, until the regions or the texture sizes change.
    void compileDisplayList(const std::function<void()>& draw);
    void callDisplayList() const;
    /// Stores the size of a texture; a change makes the next run compile the geometry again.
    void takeSize(const TextureGpu& texture, int& width, int& height);

    GlFbo* mCurrentFbo = nullptr;
    GLuint mProgObj = 0;
    bool mDisplayListValid = false;
    core::gl::DisplayList mDisplayList;

    TextureGpu* mSrcTex1 = nullptr;
    TextureGpu* mSrcTex2 = nullptr;
    TextureGpu* mDstTex1 = nullptr;
    GLint mTexUnit0Loc = -1;
    GLint mTexUnit1Loc = -1;
    int mXresSrcTex1 = 0;
    int mYresSrcTex1 = 0;
    int mXresSrcTex2 = 0;
    int mYresSrcTex2 = 0;
    int mXresDstTex1 = 0;
    int mYresDstTex1 = 0;

    const bool mAdditionalInput;
    bool mAttachesEveryTime = false;  ///< prepareExecution() also attaches textures that are attached already
    std::vector<std::array<int, 4>> mROIs;  ///< x0, y0, x1, y1; empty for the whole destination

private:
    void attach(const TextureGpu& texture, GLenum attachment);
    void attachSource(const TextureGpu& source, const TextureGpu& destination, GLenum attachment);
    void deleteGlFbo(const GlFbo* fbo);

    std::unique_ptr<GlShaderMgr> mGlShaderMgr;
    std::map<std::string, std::unique_ptr<GlFbo>> mFboMap;
    int mFboCounter = 0;
    std::map<GLenum, std::uint64_t> mAttachedSerials;  ///< TextureGpu::serial() by attachment point
    std::shared_ptr<GpuStdShaders*> mSelf;             ///< how borrowers learn that this object has gone
    /// From the init to the clean-up stage, or to the throw between them.
    mutable std::optional<core::gl::DrawStateGuard> mCallersState;
};

}  // namespace velnor::cvprocess
