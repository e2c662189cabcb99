// The straightforward and the fast forms side by side, the ratio of their median times, and the
// work of each fast form as a fraction of this core's measured peak (see Peak.h).

#include "app/Editor.h"
#include "app/Geometry.h"
#include "app/Renderer.h"
#include "bench/Clicks.h"
#include "bench/Peak.h"
#include "display/CInput.h"
#include "display/CScreen.h"
#include "math/CPolynomial.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <hwy/targets.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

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

// One pass per iteration, going round all of them so that every cell is measured.
void OnePass(benchmark::State& state, Pass renderPass)
{
    std::vector<CColor> palette = Place(int(state.range(0)));
    int pass = 0;
    for (auto _ : state) {
        CPixel cell = PassCell(pass++ % passCount);
        renderPass(cell.x, cell.y, palette);
        benchmark::ClobberMemory();
    }
}

void Picture(benchmark::State& state, Pass renderPass)
{
    std::vector<CColor> palette = Place(int(state.range(0)));
    for (auto _ : state) {
        for (int32_t pass = 0; pass < passCount; ++pass) {
            CPixel cell = PassCell(pass);
            renderPass(cell.x, cell.y, palette);
        }
        benchmark::ClobberMemory();
    }
}

// As the frame loop runs it: each pass after a sleep of 20 ms. Only the pass is timed.
void AfterSleep(benchmark::State& state, Pass renderPass)
{
    std::vector<CColor> palette = Place(int(state.range(0)));
    int pass = 0;
    for (auto _ : state) {
        SDL_Delay(20);
        auto start = std::chrono::steady_clock::now();
        CPixel cell = PassCell(pass++ % passCount);
        renderPass(cell.x, cell.y, palette);
        benchmark::ClobberMemory();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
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

// The calibration kernel, 10^7 rounds of 24 vector operations.
double peakWork = 0; // operations of one iteration

void Peak(benchmark::State& state)
{
    for (auto _ : state)
        peakWork = PeakOperations(10000000);
}

BENCHMARK(Peak)->Unit(benchmark::kMillisecond);

// The second calibration kernel, 10^8 dependent additions: the latency of one.
double chainAdditions = 0;

void Chain(benchmark::State& state)
{
    for (auto _ : state)
        chainAdditions = ChainAdditions(100000000);
}

BENCHMARK(Chain)->Unit(benchmark::kMillisecond);
// clang-format off
BENCHMARK_CAPTURE(OnePass, straightforward, RenderPassScalar)->Arg(1)->Arg(3)->Arg(8)->Arg(16)->Arg(24)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OnePass, fast, RenderPass)->Arg(1)->Arg(3)->Arg(8)->Arg(16)->Arg(24)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(AfterSleep, straightforward, RenderPassScalar)->Arg(16)->Arg(24)->Iterations(32)->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(AfterSleep, fast, RenderPass)->Arg(16)->Arg(24)->Iterations(32)->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Picture, straightforward, RenderPassScalar)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Picture, fast, RenderPass)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Expansion, straightforward, &CPolynomial::ExpandByCombinations)->Arg(16)->Arg(20)->Arg(24)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Expansion, fast, &CPolynomial::Expand)->Arg(16)->Arg(20)->Arg(24)
    ->Unit(benchmark::kMillisecond);
// clang-format on

// What a user waits for when a left click brings the roots to n: the whole click step, whose
// expansion more than doubles with every root.
void Click(benchmark::State& state)
{
    std::vector<CColor> palette = Place(int(state.range(0)) - 1);
    int32_t pass = passCount;
    for (auto _ : state) {
        input.pressed = leftButton;
        input.x = 321;
        input.y = 123;
        ClickStep(palette, pass);
        state.PauseTiming();
        input.pressed = rightButton;
        ClickStep(palette, pass);
        state.ResumeTiming();
    }
}

BENCHMARK(Click)->Arg(20)->Arg(24)->Arg(28)->Unit(benchmark::kMillisecond);

// Floating-point operations of one Newton step at the given degree, as the vector pass performs
// them: per coefficient of P and of P' a complex multiplication and addition (8), per power of z a
// complex multiplication (6), the quotient and subtraction (13, a division counting as one), and
// per root a subtraction, a squared norm and a comparison (6).
double OperationsPerStep(int degree)
{
    return 8.0 * (degree + 1) + 8.0 * degree + 6.0 * degree + 13 + 6.0 * degree;
}

// Newton steps the scalar reference takes over the whole picture (all the passes).
double PictureSteps(int degree)
{
    Place(degree);
    double steps = 0;
    for (int32_t y = 0; y < pictureHeight; ++y)
        for (int32_t x = 0; x < pictureWidth; ++x)
            steps += Land(PlanePoint(x, y)).steps;
    return steps;
}

// Floating-point operations of one iteration of each fast benchmark: the pass's Newton steps as
// the reference counts them times the operations per step, the expansion's subset products
// (2^n - 1, each a complex multiplication and an addition to its sum: 8).
std::map<std::string, double> Work()
{
    std::map<std::string, double> work;
    for (int degree : {1, 3, 8, 16, 24}) {
        double picture = PictureSteps(degree) * OperationsPerStep(degree);
        work["OnePass/fast/" + std::to_string(degree)] = picture / passCount;
        work["AfterSleep/fast/" + std::to_string(degree) + "/iterations:32/manual_time"] = picture / passCount;
        if (degree == 8)
            work["Picture/fast/8"] = picture;
    }
    for (int n : {16, 20, 24, 28}) {
        work["Expansion/fast/" + std::to_string(n)] = (std::ldexp(1.0, n) - 1) * 8;
        work["Click/" + std::to_string(n)] = (std::ldexp(1.0, n) - 1) * 8;
    }
    return work;
}

// The longest chain of dependent additions in an expansion of n roots: each coefficient adds its
// products in one fixed order, and the middle one has C(n, n / 2) of them.
std::map<std::string, double> Chains()
{
    std::map<std::string, double> chains;
    for (int n : {16, 20, 24, 28}) {
        double c = 1;
        for (int i = 1; i <= n / 2; ++i)
            c = c * (n / 2 + i) / i;
        chains["Expansion/fast/" + std::to_string(n)] = c;
        chains["Click/" + std::to_string(n)] = c;
    }
    return chains;
}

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
    screen.Init("bench", pictureWidth, pictureHeight);
    screen.CreateBuffer();

    std::vector<char*> args(argv, argv + argc);
    // --target=AVX2 (a Highway target's name) keeps the fast forms to that target, if this CPU has it.
    for (size_t i = 1; i < args.size(); ++i)
        if (std::string(args[i]).rfind("--target=", 0) == 0) {
            std::string name = args[i] + 9;
            int64_t chosen = 0;
            for (int64_t target : hwy::SupportedAndGeneratedTargets())
                if (name == hwy::TargetName(target))
                    chosen = target;
            if (!chosen) {
                fprintf(stderr, "no target %s on this CPU\n", name.c_str());
                return 1;
            }
            hwy::SetSupportedTargetsForTest(chosen);
            args.erase(args.begin() + long(i--));
        }
    std::string repetitions = "--benchmark_repetitions=5";
    std::string aggregates = "--benchmark_report_aggregates_only=true";
    args.insert(args.begin() + 1, {&repetitions[0], &aggregates[0]});
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());

    printf("Fast pass on %s\n", RenderPassTarget());
    std::map<std::string, double> work = Work();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // Operations per second, from the median time in ms.
    auto rate = [](double operations, double ms) { return operations / (ms * 1e6); };
    double peak = reporter.medians.count("Peak") ? rate(peakWork, reporter.medians["Peak"]) : 0;
    if (peak > 0)
        printf("\nPeak: %.1f GFLOP/s (vector multiplications and additions, no fused multiply-add)\n", peak);
    double latency = reporter.medians.count("Chain") ? reporter.medians["Chain"] * 1e6 / chainAdditions : 0;
    if (latency > 0)
        printf("Chain: %.3f ns a dependent addition\n", latency);
    std::map<std::string, double> chains = Chains();
    printf("\n%-24s %12s %12s %8s %9s %8s %8s\n", "median of 5", "straight ms", "fast ms", "ratio", "GFLOP/s",
           "of peak", "x chain");
    // A fast form goes on the line of its straightforward form; one without a pair (a click) on its own.
    for (const std::string& name : reporter.order) {
        if (name.find("/fast") != std::string::npos)
            continue;
        size_t at = name.find("/straightforward");
        bool paired = at != std::string::npos;
        std::string fast = paired ? name.substr(0, at) + "/fast" + name.substr(at + 16) : name;
        if (!reporter.medians.count(fast) || (!paired && !work.count(name)))
            continue;
        std::string label = paired ? name.substr(0, at) + name.substr(at + 16) : name;
        label = label.substr(0, label.find("/iterations"));
        double ms = reporter.medians[fast];
        if (paired)
            printf("%-24s %12.3f %12.3f %8.3f", label.c_str(), reporter.medians[name], ms, ms / reporter.medians[name]);
        else
            printf("%-24s %12s %12.3f %8s", label.c_str(), "", ms, "");
        if (work.count(fast) && peak > 0)
            printf(" %9.1f %8.2f", rate(work[fast], ms), rate(work[fast], ms) / peak);
        // The time as a multiple of the longest chain's additions, one latency each.
        if (chains.count(fast) && latency > 0)
            printf(" %8.2f", ms * 1e6 / (chains[fast] * latency));
        printf("\n");
    }
    screen.Destroy();
    return 0;
}
