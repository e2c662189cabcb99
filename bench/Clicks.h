#pragma once

// The pixels that the benchmarks, the pacing measurements (tools/Pacing.cpp, tests/web/pacing.py,
// which reads them from here) and the screenshot click, in this order: a set of n roots is the first
// n of them.
// clang-format off
const int clicks[][2] = {
    {640, 150}, {410, 330}, {880, 330}, {500, 590}, {790, 590}, {645, 420}, {120, 80},   {1180, 640},
    {200, 600}, {1100, 90}, {320, 180}, {960, 470}, {40, 360},  {1240, 360}, {640, 700}, {560, 260},
    {730, 240}, {260, 420}, {1010, 200}, {880, 660}, {150, 250}, {450, 40},  {1200, 500}, {700, 520},
    {90, 680},  {1250, 40}, {380, 510}, {1060, 560},
};
// clang-format on
