#pragma once

#include "tests/Reference.h"
#include "tests/SdlTest.h"
#include "tests/kit/DisplaySession.h"
#include "tests/kit/Viewer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

// The viewer started in a display session of its own (ZEROLUME_SESSION), as a user starts it.
class Viewer : public ::testing::Test {
protected:
    std::unique_ptr<DisplaySession> session = StartSession();
    Child child;
    // The viewer seeds its generator with the time, somewhere between these two.
    time_t spawned = 0, shown = 0;

    void Start()
    {
        spawned = time(nullptr);
        child = SpawnViewer({"--junk", "-x", "42", "ünïcode"}, session->Environment());
        // A compositor that draws in software can take tens of seconds to show the first frame on
        // a loaded machine; a window that shows returns at once.
        bool found = session->FindWindowShowing(0x000000, 60000);
        shown = time(nullptr);
        ASSERT_TRUE(found) << "no black window titled Zerolume";
    }
    void TearDown() override
    {
        if (child.pid > 0)
            Wait(child, 0);
        if (child.out >= 0)
            close(child.out);
    }
    // Waits for the end and returns the exit status; the viewer must have printed nothing.
    int Finish()
    {
        int status = Wait(child, 20000);
        EXPECT_EQ(ReadAll(child.out, 5000), "");
        return status;
    }
    // Closes the window as its user would and returns the exit status.
    int Close()
    {
        session->Close();
        return Finish();
    }
    // Polls the window until every pixel is black, or the timeout passes.
    bool BecomesBlack(int timeoutMs)
    {
        for (int waited = 0; waited <= timeoutMs; waited += 50) {
            std::vector<uint32_t> pixels = session->Capture();
            if (std::all_of(pixels.begin(), pixels.end(), [](uint32_t p) { return p == 0; }))
                return true;
            usleep(50 * 1000);
        }
        return false;
    }
};

const unsigned left = 1, middle = 2, right = 3;

// The viewer under real pointer events, its picture compared with the renderer's own for the roots
// clicked. Each root's colour is read at its own pixel, which reaches it in one step, unshaded.
class ViewerBesideRenderer : public Viewer {
protected:
    void SetUp() override
    {
        // The expected pictures are rendered here, into a screen on SDL's dummy driver.
        UseDummyVideo();
        screen.Init("expected", pictureWidth, pictureHeight);
        screen.CreateBuffer();
        Start();
        // The pointer arrives before the first click, as a hand's does: SDL drops a click that
        // comes with the window's focus.
        session->Move(centreX, centreY);
        session->Flush();
        Still();
    }
    void TearDown() override
    {
        Viewer::TearDown();
        screen.Destroy();
    }

    std::vector<uint32_t> Still()
    {
        std::optional<std::vector<uint32_t>> settled = session->Settled();
        EXPECT_TRUE(settled) << "the window's picture did not settle";
        return settled ? *settled : session->Capture();
    }

    // Clicks and returns the picture once it has settled. A click that edits is first waited for
    // until it shows, so that a slow frame cannot merge it with the next click into one poll.
    std::vector<uint32_t> Click(Pixel p, unsigned button, bool edits = true)
    {
        std::vector<uint32_t> before = session->Capture();
        session->Click(p.first, p.second, button);
        session->Flush();
        if (edits) {
            EXPECT_TRUE(session->Changes(before, 30000))
                << "the click at " << p.first << ", " << p.second << " did not show";
        }
        return Still();
    }

    // Whether the roots' colours, as shown at their own pixels, are the draws for a seed taken while
    // the viewer started: three draws a root, in the order placed, for its blue, green and red.
    ::testing::AssertionResult ColoursAreDraws(const std::vector<Pixel>& roots)
    {
        std::vector<uint32_t> picture = Still();
        if (picture.size() != size_t(pictureWidth * pictureHeight))
            return ::testing::AssertionFailure() << "the window is gone";
        for (time_t seed = spawned; seed <= shown; ++seed) {
            std::vector<int> d = ViewerDraws(unsigned(seed), 3 * roots.size());
            if (d.size() < 3 * roots.size())
                return ::testing::AssertionFailure() << "the draws program gave " << d.size() << " draws";
            size_t same = 0;
            for (size_t i = 0; i < roots.size(); ++i)
                same += picture[size_t(roots[i].first + roots[i].second * pictureWidth)] ==
                        (CColor(d[3 * i + 2], d[3 * i + 1], d[3 * i], 255).Packed() & 0xFFFFFF);
            if (same == roots.size())
                return ::testing::AssertionSuccess() << "seed " << seed;
        }
        return ::testing::AssertionFailure() << "no seed from " << spawned << " to " << shown << " draws these colours";
    }

    ::testing::AssertionResult Shows(const std::vector<Pixel>& roots)
    {
        size_t differ = 0;
        for (int attempt = 0; attempt < 5; ++attempt) {
            std::vector<uint32_t> shown = Still();
            if (shown.size() != size_t(pictureWidth * pictureHeight))
                return ::testing::AssertionFailure() << "the window is gone";
            std::vector<CColor> palette;
            for (Pixel r : roots)
                palette.push_back(CColor(0xFF000000 | shown[size_t(r.first + r.second * pictureWidth)]));
            palette.push_back(CColor(0, 0, 0, 255));
            PlaceRoots(roots);
            std::vector<uint32_t> expected = RenderPicture(palette);
            differ = 0;
            for (size_t i = 0; i < expected.size(); ++i)
                differ += (expected[i] & 0xFFFFFF) != shown[i];
            if (differ == 0)
                return ::testing::AssertionSuccess();
            // Kept beside the test binary for a look at what went wrong.
            std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
            for (uint32_t& p : expected)
                p &= 0xFFFFFF;
            WritePpm(name + "-shown.ppm", shown, pictureWidth, pictureHeight);
            WritePpm(name + "-expected.ppm", expected, pictureWidth, pictureHeight);
        }
        return ::testing::AssertionFailure() << differ << " pixels differ from the renderer's picture";
    }
};
