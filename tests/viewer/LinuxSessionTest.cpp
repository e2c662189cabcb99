#include "tests/kit/XSession.h"
#include "tests/viewer/StartupFailure.h"
#include "tests/viewer/ViewerFixture.h"

#include <gtest/gtest.h>
#include <png.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>

// What the viewer does in a Linux session beyond its picture: the names and the icon by which the
// desktop knows its window, a signal, a display that goes away, no display at all, and a driver that
// shows nothing named on purpose. A Windows viewer has none of these.

namespace {

// The desktop matches a window to the installed entry whose file name, less ".desktop", the window
// carries; every session that tells that name must see the package's entry's.
TEST_F(Viewer, WindowNamesTheInstalledDesktopEntry)
{
    Start();
    const std::optional<std::string> id = session->DesktopId();
    EXPECT_EQ(Close(), 0);
    if (!id)
        GTEST_SKIP() << "this session tells no client the names of its windows";
    EXPECT_EQ(*id + ".desktop", std::filesystem::path(ZEROLUME_DESKTOP_ENTRY).filename().string());
}

// The PNG's pixels as 0xAARRGGBB, row after row; empty if libpng cannot read it.
std::vector<uint32_t> ReadPng(const char* path, int& width, int& height)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path))
        return {};
    image.format = PNG_FORMAT_RGBA;
    std::vector<unsigned char> bytes(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr))
        return {};
    width = int(image.width);
    height = int(image.height);
    std::vector<uint32_t> pixels(bytes.size() / 4);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint32_t(bytes[4 * i + 3]) << 24 | uint32_t(bytes[4 * i]) << 16 | uint32_t(bytes[4 * i + 1]) << 8 |
                    bytes[4 * i + 2];
    return pixels;
}

// X11 task lists and switchers show the icon that the window itself carries: the installed icon,
// pixel for pixel, under the desktop entry's id as the class, by which desktops match the window.
// SDL 2 gives the instance name the same; SDL 3 (and SDL2's API on it) always the program's name.
TEST_F(Viewer, X11WindowCarriesTheInstalledIcon)
{
    auto* x = dynamic_cast<XSession*>(session.get());
    if (!x)
        GTEST_SKIP() << "for the X11 session";
    Start();
    const std::pair<std::string, std::string> names = x->WmClass();
    const std::vector<uint32_t> icon = x->WmIcon();
    EXPECT_EQ(Close(), 0);
    const std::string id = std::filesystem::path(ZEROLUME_DESKTOP_ENTRY).stem().string();
    EXPECT_TRUE(names.first == id || names.first == "zerolume") << names.first;
    EXPECT_EQ(names.second, id);

    int width = 0, height = 0;
    const std::string installed = ZEROLUME_ICONS "/zerolume-128.png";
    const std::vector<uint32_t> expected = ReadPng(installed.c_str(), width, height);
    ASSERT_FALSE(expected.empty()) << "libpng could not read " << installed;
    ASSERT_GE(icon.size(), 2u) << "no _NET_WM_ICON";
    EXPECT_EQ(icon[0], uint32_t(width));
    EXPECT_EQ(icon[1], uint32_t(height));
    ASSERT_EQ(icon.size(), 2 + expected.size()) << "not one image of the icon's size";
    size_t differ = 0;
    for (size_t i = 0; i < expected.size(); ++i)
        differ += icon[2 + i] != expected[i];
    EXPECT_EQ(differ, 0u) << "pixels differ from " << installed;
}

TEST_F(Viewer, SigtermEndsWithStatusZero)
{
    Start();
    kill(child.pid, SIGTERM);
    EXPECT_EQ(Finish(), 0);
}

// A display server that goes away under the viewer is a failure, not a close: the viewer ends at
// once with status 1. Over Wayland it says so in its one line; Xlib ends an X client itself, with
// its own words on standard error.
TEST_F(Viewer, LosingTheDisplayEndsWithStatusOne)
{
    Start();
    session->KillServer();
    EXPECT_EQ(Wait(child, 10000), 1);
    std::string out = ReadAll(child.out, 5000);
    if (session->Wayland()) {
        const std::string prefix = "Error in CSDL::CheckDisplay : ";
        EXPECT_EQ(out.rfind(prefix, 0), 0u) << out;
        EXPECT_GT(out.size(), prefix.size() + 1) << "SDL's error text follows";
        EXPECT_EQ(out.find('\n'), out.size() - 1) << "exactly one line: " << out;
    } else {
        EXPECT_EQ(out, "");
    }
}

INSTANTIATE_TEST_SUITE_P(FatalSdlError, StartupFailure,
                         // SDL would fall back to drawing into memory that no one sees.
                         ::testing::Values(StartupFailureCase{
                             "NoDisplayAtAll", {}, "Error in CSDL::Init : No display found."}),
                         StartupFailureName);

// Nor does anything under SDL print a word of its own on standard error, libwayland's note on an
// XDG_RUNTIME_DIR that it cannot use for one: the one line on standard output is all.
TEST(FatalSdlError, NoDisplayAtAllPrintsNothingElse)
{
    TempDir runtime("zerolume-runtime-");
    for (const std::string& dir : {std::string(), runtime.path}) {
        SCOPED_TRACE("XDG_RUNTIME_DIR=" + dir);
        // The viewer's standard error is ours, for the time of its start a file; LeakSanitizer's
        // summary of the suppressions it used would be a line of its own.
        std::string errors = runtime.path + "/stderr";
        int file = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(file, 0);
        int saved = dup(2);
        dup2(file, 2);
        Child child = SpawnViewer({}, {"XDG_RUNTIME_DIR=" + dir, "ASAN_OPTIONS=detect_leaks=0"});
        dup2(saved, 2);
        close(saved);
        close(file);
        std::string out = ReadAll(child.out, 20000);
        close(child.out);
        EXPECT_EQ(Wait(child, 20000), 1);
        EXPECT_EQ(out.rfind("Error in CSDL::Init : No display found.", 0), 0u) << out;
        EXPECT_EQ(ReadFile(errors), "");
    }
}

// A driver that shows nothing is still used when the user names it: the viewer runs, silent, until
// it is stopped.
TEST(FatalSdlError, OffscreenDriverNamedOnPurposeIsUsed)
{
    Child child = SpawnViewer({}, {"SDL_VIDEODRIVER=offscreen"});
    EXPECT_EQ(Wait(child, 3000), -1) << "the viewer ended instead of running";
    EXPECT_EQ(ReadAll(child.out, 5000), "");
    close(child.out);
}

} // namespace
