// What an edge hands to its fragments in stage 5.

varying float sampleIndex;      // 0 at the edge's first column, rising by 1 per column
flat varying uvec4 bitPattern;  // bit i mod 31 of word i div 31: candidate i is visible
flat varying vec4 spacing;      // position of candidate 0, and the step from one to the next
flat varying uvec2 edgeCode;    // the edge's number and its target's code
