#pragma once

#include <cstddef>

// Runs `rounds` rounds of the calibration kernel and returns the floating-point operations done:
// vector multiplications and additions in independent chains, on the target RenderPass uses.
double PeakOperations(size_t rounds);

// Runs a chain of `rounds` dependent vector additions on the same target and returns their number.
double ChainAdditions(size_t rounds);
