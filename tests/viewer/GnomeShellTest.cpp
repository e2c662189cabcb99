#include "tests/kit/GnomeShellSession.h"
#include "tests/viewer/ViewerFixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// The shell gives the viewer's window the application of the desktop entry installed beside it, as
// its top bar, dash and Alt+Tab then show it (the entry's name and icon, beside a launcher pinned
// from it): natively by the window's app id, through XWayland by its WM_CLASS.
TEST_F(Viewer, GnomeShellTracksTheWindowAsItsDesktopEntry)
{
    auto* shell = dynamic_cast<GnomeShellSession*>(session.get());
    ASSERT_NE(shell, nullptr) << "for ZEROLUME_SESSION=gnome-shell or gnome-shell-xwayland";
    const std::string entry = "org.zerolume.Zerolume.desktop";
    ASSERT_TRUE(std::filesystem::exists(shell->Prefix() + "/share/applications/" + entry));
    Start();
    const std::vector<GnomeShellSession::Window> windows{{entry, !session->Wayland()}};
    EXPECT_EQ(shell->Windows("Zerolume"), windows);
    EXPECT_EQ(Close(), 0);
}

} // namespace
