#include "contourCommon.glsl"

const bool SILHOUETTE_ONLY = true;

#include "drawEdges.glsl"
