#include "tests/kit/KWinSession.h"
#include "tests/kit/Process.h"
#include "tests/viewer/ViewerFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

namespace {

// KWin finds the window's entry among the installed ones by the window's desktop file name and shows
// the entry's icon for it; for a name that it finds no entry of, it shows Wayland's generic one, which
// no icon theme of the session holds.
TEST_F(Viewer, KWinShowsTheInstalledEntrysIcon)
{
    auto* kwin = dynamic_cast<KWinSession*>(session.get());
    ASSERT_NE(kwin, nullptr) << "for ZEROLUME_SESSION=kwin";
    Start();
    const KWinSession::Description d = kwin->Described();
    EXPECT_EQ(Close(), 0);
    EXPECT_TRUE(d.hasIcon) << "KWin found no icon for the window";
    std::ifstream entry(ZEROLUME_DESKTOP_ENTRY);
    std::string line;
    while (std::getline(entry, line) && line.rfind("Icon=", 0) != 0) {}
    ASSERT_EQ(line.rfind("Icon=", 0), 0u) << "no Icon in " << ZEROLUME_DESKTOP_ENTRY;
    // KWin 6's icons, on Qt 6, show no name.
    if (!d.icon.empty()) {
        EXPECT_EQ(d.icon, line.substr(5));
    }
}

// The window as KWin has it: titled, of the desktop entry's class, of one size that the user cannot
// change, under a title bar that KWin draws on the viewer's request (server-side decoration, from
// Breeze).
TEST_F(Viewer, KWinDecoratesAWindowOfOneSize)
{
    auto* kwin = dynamic_cast<KWinSession*>(session.get());
    ASSERT_NE(kwin, nullptr) << "for ZEROLUME_SESSION=kwin";
    Start();
    const KWinSession::Description d = kwin->Described();
    EXPECT_EQ(d.caption, "Zerolume");
    EXPECT_EQ(d.resourceClass, "org.zerolume.Zerolume");
    EXPECT_EQ(d.buffer.width, pictureWidth);
    EXPECT_EQ(d.buffer.height, pictureHeight);
    EXPECT_EQ(d.minWidth, pictureWidth);
    EXPECT_EQ(d.minHeight, pictureHeight);
    EXPECT_EQ(d.maxWidth, pictureWidth);
    EXPECT_EQ(d.maxHeight, pictureHeight);
    EXPECT_FALSE(d.resizeable);

    // The title bar above the picture, as wide as the frame, with a caption and buttons drawn on it.
    const int title = d.buffer.y - d.frame.y;
    EXPECT_GE(title, 20) << "no title bar";
    EXPECT_LE(d.frame.x, d.buffer.x);
    EXPECT_GE(d.frame.x + d.frame.width, d.buffer.x + d.buffer.width);
    EXPECT_GE(d.frame.y + d.frame.height, d.buffer.y + d.buffer.height);
    // KWin may show the picture a frame or two before the bar: it has 5 s to draw it.
    std::set<uint32_t> colours;
    for (int tries = 0; tries < 100; ++tries) {
        std::vector<uint32_t> bar = kwin->CaptureScreen({d.frame.x, d.frame.y, d.frame.width, title});
        ASSERT_EQ(bar.size(), size_t(d.frame.width) * size_t(std::max(title, 0)));
        colours = std::set<uint32_t>(bar.begin(), bar.end());
        if (colours.size() > 8u)
            break;
        SleepMs(50);
    }
    EXPECT_GT(colours.size(), 8u) << "the title bar is bare";
    EXPECT_EQ(Close(), 0);
}

} // namespace
