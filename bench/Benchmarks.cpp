// The straightforward and the fast forms side by side, and the ratio of their median times.

#include "app/Editor.h"
#include "app/Plane.h"
#include "app/Renderer.h"
#include "display/CInput.h"
#include "display/CScreen.h"
#include "math/CPolynomial.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

// Pixels clicked; a set of degree n is the first n of them.
const int clicks[][2] = {
    {640, 150}, {410, 330}, {880, 330}, {500, 590}, {790, 590}, {645, 420}, {120, 80},   {1180, 640},
    {200, 600}, {1100, 90}, {320, 180}, {960, 470}, {40, 360},  {1240, 360}, {640, 700}, {560, 260},
    {730, 240}, {260, 420}, {1010, 200}, {880, 660}, {150, 250}, {450, 40},  {1200, 500}, {700, 520},
    {90, 680},  {1250, 40}, {380, 510}, {1060, 560},
};

std::vector<CComplex> Roots(int degree)
{
    std::vector<CComplex> roots;
    for (int i = 0; i < degree; ++i)
        roots.push_back(PlanePoint(clicks[i][0], clicks[i][1]));
    return roots;
}

std::vector<CColor> Place(int degree)
{
    poly = CPolynomial();
    dpoly = CPolynomial();
    std::vector<CColor> palette;
    for (CComplex r : Roots(degree)) {
        poly.AddRoot(r);
        palette.push_back(CColor(rand(), rand(), rand(), 255));
    }
    poly.Expand();
    poly.Derivative(dpoly);
    palette.push_back(CColor(0, 0, 0, 255));
    return palette;
}

using Pass = void (*)(int32_t, int32_t, const std::vector<CColor>&);

// One pass per iteration, going round all 64 so that every cell is measured.
void OnePass(benchmark::State& state, Pass renderPass)
{
    std::vector<CColor> palette = Place(int(state.range(0)));
    int pass = 0;
    for (auto _ : state) {
        uint8_t cell = passOrder[pass++ & 63];
        renderPass(cell & 7, cell >> 3, palette);
        benchmark::ClobberMemory();
    }
}

void Picture(benchmark::State& state, Pass renderPass)
{
    std::vector<CColor> palette = Place(int(state.range(0)));
    for (auto _ : state) {
        for (uint8_t cell : passOrder)
            renderPass(cell & 7, cell >> 3, palette);
        benchmark::ClobberMemory();
    }
}

void Expansion(benchmark::State& state, void (CPolynomial::*expand)())
{
    CPolynomial p;
    for (CComplex r : Roots(int(state.range(0))))
        p.AddRoot(r);
    for (auto _ : state) {
        (p.*expand)();
        benchmark::DoNotOptimize(p.coefficients.data());
    }
}

BENCHMARK_CAPTURE(OnePass, straightforward, RenderPassScalar)->Arg(1)->Arg(3)->Arg(8)->Arg(16)->Arg(24)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OnePass, fast, RenderPass)->Arg(1)->Arg(3)->Arg(8)->Arg(16)->Arg(24)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Picture, straightforward, RenderPassScalar)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Picture, fast, RenderPass)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Expansion, straightforward, &CPolynomial::ExpandByCombinations)->Arg(16)->Arg(20)->Arg(24)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Expansion, fast, &CPolynomial::Expand)->Arg(16)->Arg(20)->Arg(24)
    ->Unit(benchmark::kMillisecond);

// What a user waits for when a left click brings the roots to n: the whole click step, whose
// expansion more than doubles with every root.
void Click(benchmark::State& state)
{
    std::vector<CColor> palette = Place(int(state.range(0)) - 1);
    int32_t pass = 64;
    for (auto _ : state) {
        input.pressed = 1;
        input.x = 321;
        input.y = 123;
        ClickStep(palette, pass);
        state.PauseTiming();
        input.pressed = 2;
        ClickStep(palette, pass);
        state.ResumeTiming();
    }
}

BENCHMARK(Click)->Arg(20)->Arg(24)->Arg(28)->Unit(benchmark::kMillisecond);

// Prints the usual table, and keeps the medians to set the two forms against each other.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::vector<std::string> order; // names in the order they ran
    std::map<std::string, double> medians;

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                order.push_back(run.run_name.str());
                medians[order.back()] = run.GetAdjustedRealTime();
            }
    }
};

} // namespace

int main(int argc, char** argv)
{
    // The renderer draws into the screen's buffer; SDL's dummy driver gives it one without a display.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    screen.Init("bench", 1280, 720);
    screen.CreateBuffer();

    std::vector<char*> args(argv, argv + argc);
    std::string repetitions = "--benchmark_repetitions=5";
    std::string aggregates = "--benchmark_report_aggregates_only=true";
    args.insert(args.begin() + 1, {&repetitions[0], &aggregates[0]});
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());

    printf("Fast pass on %s\n", RenderPassTarget());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    printf("\n%-24s %12s %12s %8s\n", "median of 5", "straight ms", "fast ms", "ratio");
    for (const std::string& name : reporter.order) {
        size_t at = name.find("/straightforward");
        if (at == std::string::npos)
            continue;
        std::string fast = name.substr(0, at) + "/fast" + name.substr(at + 16);
        if (!reporter.medians.count(fast))
            continue;
        std::string label = name.substr(0, at) + name.substr(at + 16);
        double straight = reporter.medians[name];
        printf("%-24s %12.3f %12.3f %8.3f\n", label.c_str(), straight, reporter.medians[fast],
               reporter.medians[fast] / straight);
    }
    screen.Destroy();
    return 0;
}
