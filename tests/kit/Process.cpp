/*
 * Starts child processes and exchanges text and bytes with them over pipes. Spawn and
 * ProcessGroup::Start build their argument and environment arrays before the fork and exec in the
 * child; Spawn filters our environment, Start passes exactly the one it is given. The read
 * functions measure one deadline over the whole read through Readable, and Output chains Spawn,
 * ReadAll and Wait. A Child's pipe is the caller's to close, while a ProcessGroup keeps its
 * helpers' pipe ends and pids until its destructor closes and reaps them.
 */
#include "tests/kit/Process.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sstream>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

// GCC names AddressSanitizer with a macro of its own, clang only through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define ADDRESS_SANITIZER
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ADDRESS_SANITIZER
#endif
#endif

extern char** environ;

// Compares up to and including the '=', so PATH=/bin matches an entry PATH=/usr/bin but PATHS=x
// does not. The entries must be NAME=value.
static bool Named(const char* entry, const std::vector<std::string>& env)
{
    for (const std::string& e : env)
        if (strncmp(entry, e.c_str(), e.find('=') + 1) == 0)
            return true;
    return false;
}

// The array borrows the strings' storage, so they must outlive it unchanged; exec finds the end by
// the null.
static std::vector<char*> Pointers(const std::vector<std::string>& strings)
{
    std::vector<char*> out;
    for (const std::string& s : strings)
        out.push_back(const_cast<char*>(s.c_str()));
    out.push_back(nullptr);
    return out;
}

Child Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env)
{
    std::vector<std::string> vars;
    for (char** e = environ; *e; ++e)
        if (strncmp(*e, "SDL_", 4) != 0 && strncmp(*e, "DISPLAY=", 8) != 0 &&
            strncmp(*e, "WAYLAND_DISPLAY=", 16) != 0 && !Named(*e, env))
            vars.push_back(*e);
    vars.insert(vars.end(), env.begin(), env.end());
#if defined(ADDRESS_SANITIZER) && defined(MESA_SWRAST_DRIVER)
    // Mesa unloads its GL driver at exit, before LeakSanitizer looks, and what the driver's own
    // globals still hold then shows as leaks from an unnamed module. Kept loaded, it stays reachable.
    vars.push_back("LD_PRELOAD=" MESA_SWRAST_DRIVER);
#endif

    std::vector<char*> cargv = Pointers(argv), cenv = Pointers(vars);

    int fds[2];
    // Close-on-exec keeps both ends out of other programs started meanwhile, where a stray write
    // end would hold back the end of the output; the copy that dup2 puts on 1 loses the flag.
    if (pipe2(fds, O_CLOEXEC) != 0)
        return {};
    Child child;
    child.pid = fork();
    if (child.pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        dup2(fds[1], 1);
        execvpe(cargv[0], cargv.data(), cenv.data());
        _exit(127);
    }
    close(fds[1]);
    child.out = fds[0];
    return child;
}

int Wait(Child& child, int timeoutMs)
{
    for (int waited = 0;; waited += 10) {
        int status = 0;
        if (waitpid(child.pid, &status, WNOHANG) == child.pid) {
            // Once reaped, the number may go to another process, so it is forgotten.
            child.pid = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        if (waited >= timeoutMs) {
            kill(child.pid, SIGKILL);
            waitpid(child.pid, &status, 0);
            child.pid = -1;
            return -1;
        }
        SleepMs(10);
    }
}

using Clock = std::chrono::steady_clock;

// Whether the file descriptor has something to read (or its end) before the deadline.
static bool Readable(int fd, Clock::time_point deadline)
{
    // Whole milliseconds, rounded down: with 0.6 ms left this is 0 and the deadline counts as
    // passed. poll also reports a hang-up, so that the read after it can see the end.
    int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
    pollfd p{fd, POLLIN, 0};
    return left > 0 && poll(&p, 1, left) > 0;
}

std::string ReadLine(int fd, int timeoutMs)
{
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string line;
    // One byte at a time, so that whatever follows the newline stays in the pipe for the next
    // reader. Text without a newline is dropped: "ab" and then the end gives an empty string.
    for (char c; Readable(fd, deadline) && read(fd, &c, 1) == 1;) {
        if (c == '\n')
            return line;
        line += c;
    }
    return {};
}

std::string ReadBytes(int fd, size_t size, int timeoutMs)
{
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string out(size, '\0');
    size_t done = 0;
    for (ssize_t n; done < size && Readable(fd, deadline) && (n = read(fd, &out[done], size - done)) > 0;)
        done += size_t(n);
    out.resize(done);
    return out;
}

std::string ReadAll(int fd, int timeoutMs)
{
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string out;
    char chunk[65536];
    ssize_t n;
    while (Readable(fd, deadline) && (n = read(fd, chunk, sizeof chunk)) > 0)
        out.append(chunk, size_t(n));
    return out;
}

std::string Output(const std::vector<std::string>& argv, const std::vector<std::string>& env, int timeoutMs)
{
    Child child = Spawn(argv, env);
    std::string out = ReadAll(child.out, timeoutMs);
    // Closed before the wait, so that a child still writing after the timeout fails its write
    // instead of blocking on a full pipe. The wait can add another second to timeoutMs.
    close(child.out);
    Wait(child, 1000);
    return out;
}

TempDir::TempDir(const std::string& prefix)
{
    std::string pattern = "/tmp/" + prefix + "XXXXXX";
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp " + pattern);
    path = pattern;
}

TempDir::~TempDir()
{
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

std::string FindFile(const std::string& folder, const std::string& prefix)
{
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
        std::string name = entry.path().filename();
        // With the prefix "wayland-", wayland-0 is taken and wayland-0.lock is passed over.
        // Several matches come in no fixed order.
        if (name.rfind(prefix, 0) == 0 && name.find(".lock") == std::string::npos)
            return name;
    }
    return {};
}

bool Listens(const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return false;
    path.copy(address.sun_path, path.size());
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    bool listens = fd >= 0 && connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0)
        close(fd);
    return listens;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string Tail(const std::string& path)
{
    std::string all = ReadFile(path);
    return all.size() > 2000 ? all.substr(all.size() - 2000) : all;
}

void SleepMs(int ms)
{
    // tv_nsec must stay below one second: 1500 ms becomes 1 s and 500000000 ns.
    timespec t{ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&t, nullptr);
}

void Send(int fd, const std::string& text)
{
    for (size_t done = 0; done < text.size();) {
        // A pipe may take only part of the text. Once the reader is gone, write fails with EPIPE,
        // as ProcessGroup::Start ignores SIGPIPE, and the rest is dropped.
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n <= 0)
            return;
        done += size_t(n);
    }
}

ProcessGroup::Helper ProcessGroup::Start(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                                         const Options& options)
{
    int in[2] = {-1, -1}, out[2] = {-1, -1};
    if ((options.input && pipe2(in, O_CLOEXEC) != 0) || (options.output && pipe2(out, O_CLOEXEC) != 0))
        return {};
    // A helper that has gone is a failed test, not a reason for the test program to die of SIGPIPE.
    signal(SIGPIPE, SIG_IGN);
    std::vector<char*> cargv = Pointers(argv), cenv = Pointers(env);
    int log =
        open(options.log.empty() ? "/dev/null" : options.log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    passwd* user = options.user ? getpwuid(options.user) : nullptr;
    Helper helper;
    helper.pid = fork();
    if (helper.pid == 0) {
        // With group still 0 this makes the first helper the leader of a new group, numbered by
        // its pid; later ones join it.
        setpgid(0, group);
        dup2(options.input ? in[0] : open("/dev/null", O_RDONLY | O_CLOEXEC), 0);
        dup2(options.output ? out[1] : log, 1);
        dup2(log, 2);
        // Groups, then gid, then uid: after setuid the process no longer has the right to change
        // the others.
        if (user && (setgroups(0, nullptr) != 0 || setgid(user->pw_gid) != 0 || setuid(user->pw_uid) != 0))
            _exit(126);
        // After the change of user, which clears it.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        execvpe(cargv[0], cargv.data(), cenv.data());
        _exit(127);
    }
    close(log);
    // Set here too, so that the next helper can join the group whichever runs first.
    setpgid(helper.pid, group);
    if (group == 0)
        group = helper.pid;
    members.push_back(helper.pid);
    if (options.input) {
        close(in[0]);
        helper.in = in[1];
        fds.push_back(in[1]);
    }
    if (options.output) {
        close(out[1]);
        helper.out = out[0];
        fds.push_back(out[0]);
    }
    return helper;
}

// SIGTERM first, so that a server can take its sockets and lock files with it; SIGKILL for whatever
// is still there a second later.
ProcessGroup::~ProcessGroup()
{
    for (int fd : fds)
        close(fd);
    // Without a group, kill(-group) would be kill(0) and signal the test program's own group.
    if (group == 0)
        return;
    kill(-group, SIGTERM);
    // Signal 0 only asks whether the group still exists. Dead helpers count until they are waited
    // for, so they are reaped here; otherwise the loop would last the full second.
    for (int waited = 0; waited < 1000 && kill(-group, 0) == 0; waited += 10) {
        for (pid_t& pid : members)
            if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == pid)
                pid = -1;
        SleepMs(10);
    }
    kill(-group, SIGKILL);
    // A pid that a session's KillServer has already reaped just makes waitpid fail; -1 must be
    // skipped, as it would wait for any child.
    for (pid_t pid : members)
        if (pid > 0)
            waitpid(pid, nullptr, 0);
}
