#include "display/CScreen.h"

#include "tests/SdlTest.h"

#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

const int W = 64, H = 32;

class CScreenTest : public SdlTest {
protected:
    CScreen s{};

    void SetUp() override
    {
        UseDummyVideo();
        s.Init("test", W, H);
    }
    void TearDown() override { s.Destroy(); }

    // What the renderer holds now, as 0xAARRGGBB.
    std::vector<uint32_t> Shown()
    {
        std::vector<uint32_t> out(W * H);
        EXPECT_EQ(SDL_RenderReadPixels(s.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, out.data(), W * 4), 0)
            << SDL_GetError();
        return out;
    }
    std::vector<uint32_t> Buffer()
    {
        std::vector<uint32_t> out;
        for (int i = 0; i < W * H; ++i)
            out.push_back(s.pixels[i].Packed());
        return out;
    }
};

std::vector<uint32_t> Filled(uint32_t argb)
{
    return std::vector<uint32_t>(W * H, argb);
}

TEST_F(CScreenTest, InitSetsSizeAndCreatesNoBuffer)
{
    EXPECT_EQ(s.width, W);
    EXPECT_EQ(s.height, H);
    EXPECT_NE(s.window, nullptr);
    EXPECT_NE(s.renderer, nullptr);
    EXPECT_EQ(s.pixels, nullptr);
    int w = 0, h = 0;
    SDL_GetWindowSize(s.window, &w, &h);
    EXPECT_EQ(w, W);
    EXPECT_EQ(h, H);
    EXPECT_STREQ(SDL_GetWindowTitle(s.window), "test");
    EXPECT_FALSE(SDL_GetWindowFlags(s.window) & SDL_WINDOW_RESIZABLE);
    // Not resizable as a compositor sees it too: limits of the window's own size.
    int minW = 0, minH = 0, maxW = 0, maxH = 0;
    SDL_GetWindowMinimumSize(s.window, &minW, &minH);
    SDL_GetWindowMaximumSize(s.window, &maxW, &maxH);
    EXPECT_EQ(minW, W);
    EXPECT_EQ(minH, H);
    EXPECT_EQ(maxW, W);
    EXPECT_EQ(maxH, H);
}

TEST_F(CScreenTest, ClearWithoutBufferDrawsThroughTheRenderer)
{
    s.Clear(CColor(10, 20, 30, 255));
    EXPECT_EQ(Shown(), Filled(0xFF0A141E));
    s.Present(); // no texture to upload or copy: the renderer keeps what it has
    EXPECT_EQ(Shown(), Filled(0xFF0A141E));
}

TEST_F(CScreenTest, CreateBufferGivesAnAllZeroTextureLaidOutAsCColor)
{
    s.CreateBuffer();
    ASSERT_NE(s.pixels, nullptr);
    ASSERT_NE(s.texture, nullptr);
    EXPECT_EQ(Buffer(), Filled(0));
    Uint32 format = 0;
    int access = -1, w = 0, h = 0;
    SDL_QueryTexture(s.texture, &format, &access, &w, &h);
    // A pixel of the texture's format holds its channels in CColor's byte order, on either byte order.
    SDL_PixelFormat* layout = SDL_AllocFormat(format);
    ASSERT_NE(layout, nullptr) << SDL_GetError();
    Uint32 pixel = SDL_MapRGBA(layout, 0x11, 0x22, 0x33, 0x44);
    SDL_FreeFormat(layout);
    CColor color(0x11, 0x22, 0x33, 0x44);
    EXPECT_EQ(memcmp(&pixel, &color, sizeof pixel), 0) << std::hex << pixel;
    EXPECT_EQ(SDL_BYTESPERPIXEL(format), 4);
    EXPECT_EQ(access, int(SDL_TEXTUREACCESS_STATIC));
    EXPECT_EQ(w, W);
    EXPECT_EQ(h, H);
}

TEST_F(CScreenTest, ClearWithBufferWritesOnlyTheBufferUntilPresent)
{
    s.Clear(CColor(0, 0, 255, 255));
    s.CreateBuffer();
    s.Clear(CColor(255, 0, 0, 255));
    EXPECT_EQ(Buffer(), Filled(0xFFFF0000));
    EXPECT_EQ(Shown(), Filled(0xFF0000FF)) << "the renderer is untouched";
    s.Present();
    EXPECT_EQ(Shown(), Filled(0xFFFF0000));
}

TEST_F(CScreenTest, IndexIsRowMajor)
{
    EXPECT_EQ(s.Index(0, 0), 0);
    EXPECT_EQ(s.Index(5, 0), 5);
    EXPECT_EQ(s.Index(0, 1), W);
    EXPECT_EQ(s.Index(3, 2), 3 + 2 * W);
    EXPECT_EQ(s.Index(W - 1, H - 1), W * H - 1);
}

TEST_F(CScreenTest, SetAndGetPixel)
{
    s.CreateBuffer();
    s.Clear(CColor());
    const struct {
        int x, y;
        CColor color;
    } writes[] = {{0, 0, CColor(1, 2, 3, 255)},
                  {W - 1, 0, CColor(0xFF102030)},
                  {0, H - 1, CColor(7, 8, 9, 10)},
                  {W - 1, H - 1, CColor(300, -1, 256, 255)}};
    std::vector<uint32_t> expected = Filled(0xFF000000);
    for (const auto& w : writes) {
        s.SetPixel(w.x, w.y, w.color);
        expected[w.x + w.y * W] = w.color.Packed();
    }
    EXPECT_EQ(Buffer(), expected);
    for (const auto& w : writes)
        EXPECT_EQ(s.GetPixel(w.x, w.y).Packed(), w.color.Packed());
    EXPECT_EQ(s.GetPixel(W - 1, H - 1).Packed(), 0xFF2CFF00u) << "channels keep their low 8 bits";
}

TEST_F(CScreenTest, PresentShowsTheBufferPixelForPixel)
{
    s.CreateBuffer();
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            s.SetPixel(x, y, CColor(x * 4, y * 8, x ^ y, 255));
    s.Present();
    EXPECT_EQ(Shown(), Buffer());
}

// Big-endian builds default to the software renderer on SDL's own framebuffer, whose images carry
// their byte order to the X server; little-endian builds leave SDL its own defaults. A variable the
// user sets in the environment wins either way.
TEST(CScreenHints, BigEndianDefaultsGiveWayToTheEnvironment)
{
    const bool big = SDL_BYTEORDER == SDL_BIG_ENDIAN;
    const struct {
        const char* env;
        const char* framebuffer;
    } cases[] = {
        {nullptr, big ? "0" : nullptr},
        {"1", "1"},
    };
    for (const auto& c : cases) {
        UseDummyVideo();
        SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
        // The dummy driver has only the software renderer, which the big-endian default must name.
        if (big)
            SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
        if (c.env)
            SDL_setenv("SDL_FRAMEBUFFER_ACCELERATION", c.env, 1);
        CScreen s{};
        s.Init("hints", 8, 8);
        EXPECT_STREQ(SDL_GetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION), c.framebuffer) << (c.env ? c.env : "unset");
        EXPECT_STREQ(SDL_GetHint(SDL_HINT_RENDER_DRIVER), "software");
        s.Destroy();
        UnsetEnv("SDL_FRAMEBUFFER_ACCELERATION");
    }
}

TEST(CColor, Layout)
{
    CColor c(0x11, 0x22, 0x33, 0x44);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&c);
    EXPECT_EQ(bytes[0], 0x33) << "blue first";
    EXPECT_EQ(bytes[1], 0x22);
    EXPECT_EQ(bytes[2], 0x11);
    EXPECT_EQ(bytes[3], 0x44) << "alpha last";
    EXPECT_EQ(c.Packed(), 0x44112233u);
    EXPECT_EQ(CColor(0x44112233u).Packed(), 0x44112233u);
    EXPECT_EQ(CColor().Packed(), 0xFF000000u) << "opaque black by default";
}

// Emscripten cannot fork, so GoogleTest has no death tests there.
#if GTEST_HAS_DEATH_TEST
// Exactly one line: "Error in <name> : " and a nonempty error text. A Windows console program ends
// its lines with \r\n. (Not a regular expression: GoogleTest's engine on Windows has no [^\n].)
class OneErrorLine : public ::testing::MatcherInterface<const std::string&> {
public:
    explicit OneErrorLine(std::string name) : prefix("Error in " + name + " : ") {}

    bool MatchAndExplain(const std::string& out, ::testing::MatchResultListener*) const override
    {
        if (out.empty() || out.back() != '\n')
            return false;
        std::string line = out.substr(0, out.size() - 1);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        return line.rfind(prefix, 0) == 0 && line.size() > prefix.size() &&
               line.find_first_of("\r\n") == std::string::npos;
    }
    void DescribeTo(std::ostream* os) const override { *os << "one line starting with \"" << prefix << "\""; }

private:
    std::string prefix;
};

// Every checked call names itself and SDL's error on standard output, then exits with status 1.
TEST(CSDLDeathTest, CheckedCallsExitWithTheirName)
{
    const struct {
        const char* name;
        void (*call)();
    } cases[] = {
        {"CSDL::Init",
         [] {
             SDL_setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
             sdl.Init(SDL_INIT_VIDEO);
         }},
        {"CSDL::CreateWindow",
         [] {
             SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
             sdl.Init(SDL_INIT_VIDEO);
             sdl.CreateWindow("t", 0, 0, 8, 8, SDL_WINDOW_VULKAN);
         }},
        {"CSDL::CreateRenderer", [] { sdl.CreateRenderer(nullptr, -1, 0); }},
        {"CSDL::SetRenderDrawColor", [] { sdl.SetRenderDrawColor(nullptr, 0, 0, 0, 0); }},
        {"CSDL::RenderClear", [] { sdl.RenderClear(nullptr); }},
        {"CSDL::CreateTexture", [] { sdl.CreateTexture(nullptr, SDL_PIXELFORMAT_ARGB8888, 0, 8, 8); }},
        {"CSDL::UpdateTexture", [] { sdl.UpdateTexture(nullptr, nullptr, nullptr, 0); }},
        {"CSDL::RenderCopy", [] { sdl.RenderCopy(nullptr, nullptr, nullptr, nullptr); }},
    };
    for (const auto& c : cases) {
        // The message goes to standard output; the death test reads standard error.
        EXPECT_EXIT((dup2(2, 1), c.call()), ::testing::ExitedWithCode(1),
                    ::testing::MakeMatcher(new OneErrorLine(c.name)))
            << c.name;
    }
}
#endif

} // namespace
