#pragma once

#include <velnor/cvprocess/gpuStdShaders/GlShaderMgr.h>

namespace velnor::modelprojection::detail {

/// The GLSL programs of the contour sampling. They belong to the registry that built them.
struct ContourPrograms {
    /// Builds those that the registry lacks, from the embedded texts or from files in the working directory.
    /// Throws ModelProjectionException for a file that does not open or a program that does not link.
    ContourPrograms(cvprocess::GlShaderMgr& registry, bool fromFiles, bool silhouetteOnly);

    GLuint markTargets;      ///< stage 1
    GLuint drawEdges;        ///< stage 2
    GLuint countCandidates;  ///< stage 3
    GLuint sumIntervals;     ///< stage 4
    GLuint placeSamples;     ///< stage 5
    GLuint debugOutput;
};

}  // namespace velnor::modelprojection::detail
