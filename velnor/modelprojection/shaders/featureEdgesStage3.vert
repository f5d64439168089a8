#include "contourCommon.glsl"

const bool SILHOUETTE_ONLY = false;

#include "countCandidates.glsl"
