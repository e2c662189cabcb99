#pragma once

#include "display/CColor.h"

#include <cstdint>
#include <vector>

// Acts on the clicks of the latest poll: a left click adds a root at the latched pointer position
// with a random colour, then a right click removes the newest root. Either edit recomputes poly and
// dpoly and restarts the passes. The palette keeps one colour per root plus the no-convergence
// colour, opaque black, last.
void ClickStep(std::vector<CColor>& palette, int32_t& pass);
