/*
 * Feeds hand-made SDL events through SDL's queue to the global `input` and checks the state that
 * its Poll leaves behind. Each row of the table starts from a fresh CInput, runs one or more
 * polls, and is judged once, after the last of them, so effects between polls show only in what
 * the final state keeps or drops.
 */
#include "display/CInput.h"

#include "tests/unit/Events.h"
#include "tests/SdlTest.h"

#include <vector>

namespace {

struct PollCase {
    const char* name;
    std::vector<std::vector<SDL_Event>> polls; // each inner list is drained by one Poll
    // Bit 1 is left and bit 2 is right, so both give 3; other buttons set no bit. `buttons` holds
    // over polls, while the other two cover the last poll alone: a left press in one poll and its
    // release in the next end as 0, 0, 1.
    uint8_t buttons, pressed, released;
    // The last press in a poll sets the position. Motion after it counts only if that poll has no
    // left or right press yet: left at (10, 20) then motion to (11, 21) stays at (10, 20), but
    // after a middle press the motion wins.
    int32_t x, y;
    bool quit;
};

class CInputPoll : public SdlTest {};

TEST_F(CInputPoll, EventSequences)
{
    // clang-format off
    const PollCase cases[] = {
        {"nothing happens", {{}}, 0, 0, 0, 0, 0, false},
        {"motion latches", {{Motion(5, 6), Motion(7, 8)}}, 0, 0, 0, 7, 8, false},
        {"left press", {{Down(L, 10, 20)}}, 1, 1, 0, 10, 20, false},
        {"right press", {{Down(R, 30, 40)}}, 2, 2, 0, 30, 40, false},
        {"left and right", {{Down(L, 1, 2), Down(R, 3, 4)}}, 3, 3, 0, 3, 4, false},
        {"press and release in one poll", {{Down(L, 10, 20), Up(L, 50, 60)}}, 0, 1, 1, 10, 20, false},
        {"motion after a press keeps the press position", {{Down(L, 10, 20), Motion(11, 21), Motion(12, 22)}},
         1, 1, 0, 10, 20, false},
        {"motion before a press is overridden", {{Motion(1, 1), Down(L, 10, 20)}}, 1, 1, 0, 10, 20, false},
        {"motion in a later poll moves while held", {{Down(L, 10, 20)}, {Motion(11, 21)}}, 1, 0, 0, 11, 21, false},
        {"two left presses count once, at the second", {{Down(L, 10, 20), Down(L, 30, 40)}}, 1, 1, 0, 30, 40,
         false},
        {"middle press latches without a bit, motion moves on", {{Down(M, 10, 20), Motion(15, 25)}}, 0, 0, 0, 15,
         25, false},
        {"middle press alone", {{Down(M, 10, 20)}}, 0, 0, 0, 10, 20, false},
        {"left then middle press: middle's position", {{Down(L, 10, 20), Down(M, 70, 80), Motion(1, 1)}}, 1, 1,
         0, 70, 80, false},
        {"extra buttons behave like the middle", {{Down(SDL_BUTTON_X1, 3, 4), Down(SDL_BUTTON_X2, 5, 6)}}, 0, 0,
         0, 5, 6, false},
        {"right press, motion, left press", {{Down(R, 1, 2), Motion(3, 4), Down(L, 5, 6)}}, 3, 3, 0, 5, 6,
         false},
        {"release never moves the position", {{Motion(9, 9), Up(L, 50, 60), Up(R, 51, 61), Up(M, 52, 62)}}, 0,
         0, 3, 9, 9, false},
        {"release in a later poll", {{Down(L, 10, 20)}, {Up(L, 30, 40)}}, 0, 0, 1, 10, 20, false},
        {"release of one button keeps the other", {{Down(L, 1, 1), Down(R, 2, 2)}, {Up(L, 3, 3)}}, 2, 0, 1, 2,
         2, false},
        {"pressed and released last one poll", {{Down(L, 1, 1), Up(L, 1, 1)}, {}}, 0, 0, 0, 1, 1, false},
        {"quit then left press", {{Of(SDL_QUIT), Down(L, 10, 20)}}, 1, 1, 0, 10, 20, true},
        {"quit is never cleared", {{Of(SDL_QUIT)}, {Motion(1, 2)}}, 0, 0, 0, 1, 2, true},
        {"keyboard, wheel and window events change nothing",
         {{Down(L, 10, 20), Of(SDL_KEYDOWN), Of(SDL_KEYUP), Of(SDL_MOUSEWHEEL), Of(SDL_WINDOWEVENT)}},
         1, 1, 0, 10, 20, false},
        {"coordinates outside the window", {{Motion(-5, 9000)}}, 0, 0, 0, -5, 9000, false},
    };
    // clang-format on
    for (const PollCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Held buttons and `quit` outlast a poll, so without this they would leak into the next
        // case.
        input = CInput{};
        for (const std::vector<SDL_Event>& poll : c.polls) {
            // A copy, since SDL_PushEvent takes a pointer to a non-const event and the table is
            // const.
            for (SDL_Event e : poll)
                ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
            // Runs for an empty list too, which is how a case shows `pressed` and `released` going
            // back to 0.
            input.Poll();
        }
        EXPECT_EQ(input.buttons, c.buttons);
        EXPECT_EQ(input.pressed, c.pressed);
        EXPECT_EQ(input.released, c.released);
        EXPECT_EQ(input.x, c.x);
        EXPECT_EQ(input.y, c.y);
        EXPECT_EQ(input.quit, c.quit);
        EXPECT_EQ(input.QuitRequested(), c.quit);
        // With no buffer given, SDL only counts the waiting events; one left over would reach the
        // next case's first poll.
        EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT), 0) << "queue drained";
    }
}

} // namespace
