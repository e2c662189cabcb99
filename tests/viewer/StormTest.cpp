#include "tests/viewer/ViewerFixture.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Pointer events that never edit, wherever the polls split them: motion inside and outside the
// window, middle presses and releases, and releases of all three buttons.
void Burst(DisplaySession& session, std::mt19937& random, int count)
{
    std::uniform_int_distribution<int> px(-100, 1500), py(-100, 850), kind(0, 9);
    bool middleDown = false;
    for (int i = 0; i < count; ++i) {
        switch (kind(random)) {
        case 0: session.Button(middle, middleDown = !middleDown); break;
        case 1: session.Button(unsigned(1 + random() % 3), false); break;
        default: session.Move(px(random), py(random)); break;
        }
    }
    if (middleDown)
        session.Button(middle, false);
    session.Flush();
}

class Storm : public ViewerBesideRenderer {};

TEST_F(Storm, HundredThousandPointerEventsChangeNothingButTheClicks)
{
    std::mt19937 random(5);
    const struct {
        Pixel at;
        unsigned button;
    } clicks[] = {{{300, 200}, left}, {{900, 500}, left},  {{600, 650}, left}, {{0, 0}, right},    {{1100, 120}, left},
                  {{200, 600}, left}, {{700, 300}, right}, {{640, 100}, left}, {{420, 420}, left}, {{1000, 380}, left}};
    std::vector<Pixel> roots;
    for (const auto& click : clicks) {
        Burst(*session, random, 10000);
        // The pointer comes back into the window and rests before the click, as a hand's does:
        // SDL drops a click that comes with the window's focus.
        session->Move(click.at.first, click.at.second);
        session->Flush();
        std::vector<uint32_t> before = Still();
        // Each click shows after its burst: the viewer has drained the burst and presents again.
        EXPECT_NE(Click(click.at, click.button), before) << "no new frame after the burst";
        if (click.button == left)
            roots.push_back(click.at);
        else
            roots.pop_back();
    }
    EXPECT_TRUE(Shows(roots));
    EXPECT_EQ(Close(), 0);
}

} // namespace
