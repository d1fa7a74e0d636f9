/*
 * Bounds-checked file and rank mask lookups, index range 0 to 7.
 */
#include "Moves/BitBoardsExtras.h"

uint64_t fileMask(int f) { return fileMasks[tableIndex(f, 0, 7)]; }

uint64_t rankMask(int r) { return rankMasks[tableIndex(r, 0, 7)]; }
