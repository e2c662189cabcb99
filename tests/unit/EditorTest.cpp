/*
 * Drives the editing of roots with real SDL events, and checks how window pixels map to the plane.
 * Each list of events is pushed onto the queue, drained by one Poll into the global input, and
 * applied by one ClickStep to the global polynomials, the palette and the pass counter. The
 * outcome is then compared with a polynomial built directly from the expected roots and with
 * colours drawn again from the same seed. The cases share those globals and the C generator, so
 * each starts by resetting them.
 */
#include "app/Editor.h"

#include "app/Geometry.h"
#include "display/CInput.h"
#include "math/CPolynomial.h"

#include "tests/unit/Bits.h"
#include "tests/unit/Events.h"
#include "tests/SdlTest.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

const unsigned seed = 12345;
const int32_t midway = 37; // a pass in progress, which only an edit resets

// The colours that the generator gives with the seed: blue, green, red, low 8 bits each.
std::vector<CColor> Draws(int count)
{
    // Restarts the generator that the code under test uses too, so a caller loses its place in the
    // sequence.
    srand(seed);
    std::vector<CColor> out;
    for (int i = 0; i < count; ++i) {
        // The declarators are evaluated in order, so the first draw is blue, the second green, the
        // third red. Calls to rand() placed directly in the constructor's arguments would have no
        // fixed order.
        int b = rand() & 255, g = rand() & 255, r = rand() & 255;
        out.push_back(CColor(r, g, b, 255));
    }
    return out;
}

// The vector edits has one entry for each poll, colours one for each root that is left. A removed
// root still counts in draws: left then right in two polls leaves no root but has drawn one
// colour.
struct ClickCase {
    const char* name;
    std::vector<std::vector<SDL_Event>> polls;
    std::vector<bool> edits;                // whether each poll restarted the passes
    std::vector<std::pair<int, int>> roots; // pixels, oldest first
    std::vector<int> colours;               // the draw each root's colour came from
    int draws;                              // colours drawn in all
};

class ClickStepTest : public SdlTest {};

TEST_F(ClickStepTest, Cases)
{
    // clang-format off
    const ClickCase cases[] = {
        {"left click at the centre adds 0", {{Down(L, 640, 360), Up(L, 640, 360)}}, {true}, {{640, 360}}, {0}, 1},
        {"left click at (1000, 0) adds 1 - i", {{Down(L, 1000, 0)}}, {true}, {{1000, 0}}, {0}, 1},
        {"right click without roots changes nothing", {{Down(R, 5, 5), Up(R, 5, 5)}}, {false}, {}, {}, 0},
        {"left and right in one poll cancel out", {{Down(L, 10, 10), Down(R, 20, 20)}}, {true}, {}, {}, 1},
        {"left then right in two polls", {{Down(L, 10, 10)}, {Down(R, 20, 20)}}, {true, true}, {}, {}, 1},
        {"two lefts in one poll add one root, at the second",
         {{Down(L, 10, 10), Up(L, 10, 10), Down(L, 30, 40)}}, {true}, {{30, 40}}, {0}, 1},
        {"two lefts in two polls", {{Down(L, 10, 10)}, {Down(L, 30, 40)}}, {true, true}, {{10, 10}, {30, 40}},
         {0, 1}, 2},
        {"a held button edits once", {{Down(L, 10, 10)}, {}, {Motion(50, 50)}, {Up(L, 50, 50)}},
         {true, false, false, false}, {{10, 10}}, {0}, 1},
        {"a held right button removes once",
         {{Down(L, 1, 1)}, {Down(L, 2, 2)}, {Down(R, 3, 3)}, {}, {Motion(4, 4)}, {Up(R, 4, 4)}},
         {true, true, true, false, false, false}, {{1, 1}}, {0}, 2},
        {"the root is where the press was, not where the pointer went",
         {{Down(L, 100, 200), Motion(300, 400), Up(L, 300, 400)}}, {true}, {{100, 200}}, {0}, 1},
        {"a middle press after the left moves the root", {{Down(L, 100, 200), Down(M, 7, 8)}}, {true}, {{7, 8}},
         {0}, 1},
        {"the middle button alone edits nothing", {{Down(M, 100, 200), Up(M, 100, 200)}}, {false}, {}, {}, 0},
        {"removal takes the newest root and its colour",
         {{Down(L, 1, 1)}, {Down(L, 2, 2)}, {Down(L, 3, 3)}, {Down(R, 0, 0)}}, {true, true, true, true},
         {{1, 1}, {2, 2}}, {0, 1}, 3},
        {"removal down to none, then right clicks do nothing",
         {{Down(L, 1, 1)}, {Down(R, 0, 0)}, {Down(R, 0, 0)}}, {true, true, false}, {}, {}, 1},
        {"a click with the quit still applies", {{Of(SDL_QUIT), Down(L, 9, 9)}}, {true}, {{9, 9}}, {0}, 1},
        {"outside the window is a root too", {{Motion(-20, 900), Down(L, -20, 900)}}, {true}, {{-20, 900}}, {0},
         1},
    };
    // clang-format on
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(c.name);
        input = CInput{};
        poly = CPolynomial();
        dpoly = CPolynomial();
        // The palette holds one entry more than there are roots, and the black one stays last; new
        // colours go in before it.
        std::vector<CColor> palette{CColor(0, 0, 0, 255)};
        srand(seed);

        for (size_t i = 0; i < c.polls.size(); ++i) {
            for (SDL_Event e : c.polls[i])
                ASSERT_EQ(SDL_PushEvent(&e), 1);
            input.Poll();
            // Set again before every step, so that a zero afterwards can only come from this
            // step's edit.
            int32_t pass = midway;
            ClickStep(palette, pass);
            EXPECT_EQ(pass, c.edits[i] ? 0 : midway) << "poll " << i;
            ASSERT_EQ(palette.size(), poly.roots.size() + 1) << "poll " << i;
            EXPECT_EQ(palette.back().Packed(), 0xFF000000u) << "poll " << i;
        }

        // Compares the generator's place, not the colours: the value that follows the case must
        // equal the one that follows 3 * draws calls from the seed. It has to be taken before
        // srand below starts the sequence again.
        int next = rand();
        srand(seed);
        for (int i = 0; i < 3 * c.draws; ++i)
            rand();
        EXPECT_EQ(next, rand()) << "three draws per added root, none otherwise";

        std::vector<CColor> draws = Draws(c.draws);
        ASSERT_EQ(poly.roots.size(), c.roots.size());
        CPolynomial expected;
        // With no roots left, an edited polynomial still has one coefficient, the constant 1 that
        // Expand writes. A case that ends with roots gets the further coefficients from AddRoot.
        expected.coefficients.resize(1);
        for (size_t i = 0; i < c.roots.size(); ++i) {
            CComplex r = PlanePoint(c.roots[i].first, c.roots[i].second);
            EXPECT_TRUE(SameBits(poly.roots[i], r)) << "root " << i;
            // Removing the newest root must take its colour too: after three additions and one
            // removal, draws 0 and 1 remain.
            EXPECT_EQ(palette[i].Packed(), draws[size_t(c.colours[i])].Packed()) << "colour " << i;
            expected.AddRoot(r);
        }
        bool edited = std::find(c.edits.begin(), c.edits.end(), true) != c.edits.end();
        // Without an edit nothing was expanded, so the coefficients are still empty and must not
        // be compared with an expansion, which has at least one.
        if (!edited) {
            EXPECT_TRUE(poly.coefficients.empty());
            EXPECT_TRUE(dpoly.coefficients.empty());
            continue;
        }
        expected.Expand();
        CPolynomial derivative;
        expected.Derivative(derivative);
        ASSERT_EQ(poly.coefficients.size(), expected.coefficients.size());
        for (size_t i = 0; i < expected.coefficients.size(); ++i)
            EXPECT_TRUE(SameBits(poly.coefficients[i], expected.coefficients[i]));
        ASSERT_EQ(dpoly.coefficients.size(), derivative.coefficients.size());
        for (size_t i = 0; i < derivative.coefficients.size(); ++i)
            EXPECT_TRUE(SameBits(dpoly.coefficients[i], derivative.coefficients[i]));
    }
}

TEST(PlanePoint, MapsPixelsByTheDoubleConstant)
{
    // The centre (640, 360) is the origin and 360 pixels are one unit: (1000, 0) gives (360, -360)
    // / 360 = (1, -1). The imaginary part grows downwards, as the rows do.
    EXPECT_TRUE(SameBits(PlanePoint(640, 360), {0, 0}));
    EXPECT_TRUE(SameBits(PlanePoint(1000, 0), {1, -1}));
    EXPECT_TRUE(SameBits(PlanePoint(0, 0), {-640 * 0.002777777777777778, -1}));
    EXPECT_TRUE(SameBits(PlanePoint(1279, 719), {639 * 0.002777777777777778, 359 * 0.002777777777777778}));
    // A division by 360 rounds differently: -640 times 1/360 is not -640/360.
    EXPECT_NE(Bits(PlanePoint(0, 0).re), Bits(-640.0 / 360));
}

} // namespace
