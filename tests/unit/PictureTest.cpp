/*
 * Renders finished pictures for fixed sets of roots and compares a hash of each with a pinned
 * value. The roots are given as window pixels; PlaceRoots takes them before RenderPicture runs
 * with a palette made here. A change in the picture's colours therefore shows as a different hash.
 */
#include "tests/unit/ScreenFixtures.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <string>

namespace {

// Finished pictures pinned by a hash over red, green and blue: the same bits on every compiler and
// CPU that builds them.
struct PinnedPicture {
    // Also what PrintTo prints, in place of GoogleTest's dump of the bytes.
    std::string name;
    std::vector<Pixel> roots;
    uint64_t hash;
};

void PrintTo(const PinnedPicture& p, std::ostream* out)
{
    *out << p.name;
}

// clang-format off
const std::vector<PinnedPicture> pictures{
    {"one on each side edge", {{0, 333}, {1279, 400}}, 0x184693cb3a140c7a},
    {"a coincident pair and a third", {{400, 300}, {400, 300}, {903, 451}}, 0xfc7af0e8354e62a6},
    {"the window's corners", {{0, 0}, {1279, 0}, {0, 719}, {1279, 719}}, 0xe78917ecfb677a77},
    {"seven scattered", {{123, 456}, {1011, 77}, {640, 360}, {333, 650}, {870, 512}, {52, 19}, {1200, 700}},
     0xc9ddac3a8402218e},
    {"a dozen with edges and a coincident pair",
     {{640, 0}, {1279, 360}, {640, 719}, {0, 360}, {200, 150}, {1080, 570}, {455, 505}, {455, 505}, {801, 222},
      {333, 333}, {960, 90}, {90, 630}},
     0x6e2bc824ebac7bb8},
};
// clang-format on

class Pinned : public ScreenTest, public ::testing::WithParamInterface<PinnedPicture> {};

TEST_P(Pinned, PictureHasItsHash)
{
    const PinnedPicture& p = GetParam();
    std::vector<CColor> palette;
    // One distinct colour for each root, in the order of the roots; the black entry must come
    // after them.
    for (int i = 0; i < int(p.roots.size()); ++i)
        palette.push_back(CColor(20 + 37 * i, 255 - 19 * i, 90 + 53 * i, 255));
    palette.push_back(CColor(0, 0, 0, 255));
    PlaceRoots(p.roots);
    // The shifts pick three bytes of a packed pixel and leave out the top one, which holds alpha.
    uint64_t hash = Hash(RenderPicture(palette), {16, 8, 0});
    EXPECT_EQ(hash, p.hash) << std::hex << "0x" << hash << " on " << RenderPassTarget();
}

INSTANTIATE_TEST_SUITE_P(Pictures, Pinned, ::testing::ValuesIn(pictures), CaseName<PinnedPicture>);

} // namespace
