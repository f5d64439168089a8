// The edges of all targets are numbered in one sequence of slots, which fill the count texture row by row.
// Its top row holds the sums over intervals of slots.

uniform int objData[MAX_NUMBER_OF_TARGETS_PER_SCENE * DATA_ELEM_PER_ART_OBJ];

int firstSlot(int target) {
    return objData[DATA_ELEM_PER_ART_OBJ * target];
}

// One beyond the target's last slot.
int endSlot(int target) {
    return objData[DATA_ELEM_PER_ART_OBJ * target + 1];
}

ivec2 slotTexel(int slot) {
    int row = int((float(slot) + 0.5) / float(sampleAttrib.x));  // integer division is slow on many drivers
    return ivec2(slot - row * sampleAttrib.x, row);
}

// The number of slots in an interval: doubled until the sums of all intervals fit into one row.
int intervalWidth() {
    int slots = endSlot(sampleAttrib.w - 1);
    int width = EDGE_SUM_INTERVAL_SIZE;
    while (slots >= width * (sampleAttrib.x + 1)) {
        width *= 2;
    }
    return width;
}

// The sum of the counts of the slots from `first` up to but not including `end`.
int sumOfSlots(usampler2D counts, int first, int end) {
    int sum = 0;
    for (int slot = first; slot < end; ++slot) {
        sum += int(texelFetch2D(counts, slotTexel(slot), 0).r);
    }
    return sum;
}
