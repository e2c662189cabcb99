#pragma once

#include <cstddef>

// Runs `rounds` rounds of the calibration kernel and returns the floating-point operations done:
// vector multiplications and additions in independent chains, on the target RenderPass uses.
double PeakOperations(size_t rounds);
