#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// A child process with its standard output on a pipe. Its environment is ours without any
// SDL_ variable and without DISPLAY or WAYLAND_DISPLAY, with the given NAME=value entries in place
// of ours of the same names: what reaches a viewer is only what a test gives it.
struct Child {
    pid_t pid = -1;
    int out = -1;
};

Child Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env);

// Everything the child writes to standard output until it closes it, but no longer than the timeout:
// a process the child left behind may hold its output open.
std::string ReadAll(int fd, int timeoutMs);

// The exit status, or -1 if the child did not exit normally within the timeout (it is then killed).
int Wait(Child& child, int timeoutMs);

// The first line that the file descriptor gives within the timeout, without its newline; empty at
// the end of the input or once the timeout has passed.
std::string ReadLine(int fd, int timeoutMs);

// Exactly `size` bytes, or fewer once the timeout has passed or the input has ended.
std::string ReadBytes(int fd, size_t size, int timeoutMs);

// What the command prints on standard output; run as Spawn runs it, with no more than the timeout.
std::string Output(const std::vector<std::string>& argv, const std::vector<std::string>& env, int timeoutMs);

// A new folder of its own under /tmp, removed with everything in it when the object goes.
struct TempDir {
    explicit TempDir(const std::string& prefix);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string path;
};

// The name of a file in the folder whose name starts with `prefix`, lock files aside; empty if none.
std::string FindFile(const std::string& folder, const std::string& prefix);

// Whether a server listens on the Unix socket at `path`: its file shows a moment before it does.
bool Listens(const std::string& path);

// The whole text of a file; empty if there is none.
std::string ReadFile(const std::string& path);

// The last lines of a log, for an error message.
std::string Tail(const std::string& path);

void SleepMs(int ms);

// Writes all of the text, or as much as the reader takes before it goes away.
void Send(int fd, const std::string& text);

// The helper processes of a display session (server, bus, input and read-back clients), in one
// process group. Each one dies with the thread that started it; the destructor ends the group, with
// whatever the helpers started in it, and waits for them.
class ProcessGroup {
public:
    struct Options {
        bool input = false;  // standard input on a pipe, Helper::in
        bool output = false; // standard output on a pipe, Helper::out
        std::string log;     // standard error, and output unless piped, appended here
        uid_t user = 0;      // run as this user and its group, if not root
    };
    struct Helper {
        pid_t pid = -1;
        int in = -1;
        int out = -1;
    };

    ProcessGroup() = default;
    ~ProcessGroup();
    ProcessGroup(const ProcessGroup&) = delete;
    ProcessGroup& operator=(const ProcessGroup&) = delete;

    // Starts the program with exactly this environment.
    Helper Start(const std::vector<std::string>& argv, const std::vector<std::string>& env, const Options& options);

private:
    pid_t group = 0;
    std::vector<pid_t> members;
    std::vector<int> fds;
};
