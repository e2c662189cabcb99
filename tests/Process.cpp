/*
 * Starts programs with their standard output on a pipe, collects what they write and reaps them
 * within a time limit. Spawn hands its caller a process and the pipe's read end: ReadAll drains
 * that end but leaves it open, and Wait reaps the process and resets pid to -1. RunViewer chains
 * the three for a viewer that ends by itself.
 */
#include "tests/Process.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sstream>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

// The build tree's viewer, unless the tests are pointed at an installed one.
const char* const viewer = getenv("ZEROLUME_VIEWER") ? getenv("ZEROLUME_VIEWER") : ZEROLUME_VIEWER;
const char* const emulator = getenv("ZEROLUME_EMULATOR");

static std::vector<std::string> Command(const std::vector<std::string>& argv)
{
    std::vector<std::string> words;
    if (emulator && !argv.empty() && argv[0] == viewer) {
        std::istringstream split(emulator);
        for (std::string word; split >> word;)
            words.push_back(word);
    }
    words.insert(words.end(), argv.begin(), argv.end());
    return words;
}

Child Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env)
{
    std::vector<std::string> vars;
    for (char** e = environ; *e; ++e)
        if (strncmp(*e, "SDL_", 4) != 0 && strncmp(*e, "DISPLAY=", 8) != 0 && strncmp(*e, "WAYLAND_DISPLAY=", 16) != 0)
            vars.push_back(*e);
    vars.insert(vars.end(), env.begin(), env.end());
#if defined(__SANITIZE_ADDRESS__) && defined(MESA_SWRAST_DRIVER)
    // Mesa unloads its GL driver at exit, before LeakSanitizer looks, and what the driver's own
    // globals still hold then shows as leaks from an unnamed module. Kept loaded, it stays reachable.
    vars.push_back("LD_PRELOAD=" MESA_SWRAST_DRIVER);
#endif

    // These pointers borrow the strings of command and vars, so neither vector may change before
    // the exec.
    std::vector<char*> cargv, cenv;
    std::vector<std::string> command = Command(argv);
    for (const std::string& a : command)
        cargv.push_back(const_cast<char*>(a.c_str()));
    cargv.push_back(nullptr);
    for (const std::string& v : vars)
        cenv.push_back(const_cast<char*>(v.c_str()));
    cenv.push_back(nullptr);

    int fds[2];
    // Both ends close at the exec, but the copy that dup2 makes on descriptor 1 does not inherit
    // the flag and stays open.
    if (pipe2(fds, O_CLOEXEC) != 0)
        return {};
    Child child;
    child.pid = fork();
    if (child.pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        dup2(fds[1], 1);
        execvpe(cargv[0], cargv.data(), cenv.data());
        // _exit skips the exit handlers and stdio buffers copied from the parent.
        _exit(127);
    }
    // While the parent held a write end, ReadAll would never meet the end of the file.
    close(fds[1]);
    child.out = fds[0];
    return child;
}

std::string ReadAll(int fd)
{
    std::string text;
    char chunk[4096];
    ssize_t n;
    while ((n = read(fd, chunk, sizeof chunk)) > 0)
        text.append(chunk, size_t(n));
    return text;
}

int Wait(Child& child, int timeoutMs)
{
    // Counts sleeps, not clock time: a timeout of 25 polls at 0, 10, 20 and 30, then kills.
    for (int waited = 0;; waited += 10) {
        int status = 0;
        if (waitpid(child.pid, &status, WNOHANG) == child.pid) {
            child.pid = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        if (waited >= timeoutMs) {
            kill(child.pid, SIGKILL);
            waitpid(child.pid, &status, 0);
            child.pid = -1;
            return -1;
        }
        timespec tick{0, 10 * 1000 * 1000};
        nanosleep(&tick, nullptr);
    }
}

Outcome RunViewer(const std::vector<std::string>& args, const std::vector<std::string>& env, int timeoutMs)
{
    std::vector<std::string> argv{viewer};
    argv.insert(argv.end(), args.begin(), args.end());
    Child child = Spawn(argv, env);
    // Drained before the wait, since a child facing a full pipe would block and never exit.
    std::string out = ReadAll(child.out);
    close(child.out);
    int status = Wait(child, timeoutMs);
    return {out, status};
}
