#include "tests/kit/Viewer.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <sstream>
#include <unistd.h>

// The build tree's viewer, unless the tests are pointed at an installed one.
const char* const viewer = getenv("ZEROLUME_VIEWER") ? getenv("ZEROLUME_VIEWER") : ZEROLUME_VIEWER;
const char* const emulator = getenv("ZEROLUME_EMULATOR");
static const char* const drawsProgram = getenv("ZEROLUME_RAND_DRAWS");

// The program and its arguments, behind the emulator's words if there is one.
static Child SpawnEmulated(const std::string& program, const std::vector<std::string>& args,
                           const std::vector<std::string>& env)
{
    // Split at whitespace with no quoting: "emu -L /sys" puts three words before the program.
    // Unset or empty, the program itself comes first.
    std::vector<std::string> words;
    std::istringstream split(emulator ? emulator : "");
    for (std::string word; split >> word;)
        words.push_back(word);
    words.push_back(program);
    words.insert(words.end(), args.begin(), args.end());
    return Spawn(words, env);
}

Child SpawnViewer(const std::vector<std::string>& args, const std::vector<std::string>& env)
{
    return SpawnEmulated(viewer, args, env);
}

Outcome RunViewer(const std::vector<std::string>& args, const std::vector<std::string>& env, int timeoutMs)
{
    // One time limit for both: a viewer that runs on keeps its output open.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    Child child = SpawnViewer(args, env);
    std::string out = ReadAll(child.out, timeoutMs);
    close(child.out);
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    int status = Wait(child, std::max(int(left.count()), 0));
    return {out, status};
}

std::vector<int> ViewerDraws(unsigned seed, size_t count)
{
    std::vector<int> draws;
    if (!drawsProgram) {
        srand(seed);
        while (draws.size() < count)
            draws.push_back(rand());
        return draws;
    }
    Child child = SpawnEmulated(drawsProgram, {std::to_string(seed), std::to_string(count)}, {});
    std::istringstream out(ReadAll(child.out, 20000));
    close(child.out);
    Wait(child, 20000);
    for (int draw; draws.size() < count && out >> draw;)
        draws.push_back(draw);
    return draws;
}
