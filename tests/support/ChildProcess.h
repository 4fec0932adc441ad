#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

// Child processes of the tests: peers started without a shell, and bodies
// that may hang or crash run in a forked child.
namespace testsupport
{
// A child process started without a shell. It is stopped by its own process
// id, never by name.
class ChildProcess
{
public:
    struct Options
    {
        bool captureStdout = false;        // stdout through a pipe, read with readOutputUntil
        std::string logFile;               // else stdout and stderr appended here ("": stdout thrown away)
        std::string stdinFile;             // what the child reads ("": this process's stdin)
        bool endsWithThisProcess = false;  // ended with this process, also one that is killed
        int stopGraceMs = 2000;            // how long stop() waits after SIGTERM
    };

    explicit ChildProcess (std::vector<std::string> arguments, bool captureStdout = false);
    ChildProcess (std::vector<std::string> arguments, const Options& options);
    ~ChildProcess();

    bool isStarted() const noexcept { return pid > 0; }

    bool isRunning();
    int getPid() const noexcept { return pid; }
    bool sendSignal (int signalNumber);

    // Waits for the child to end; returns its exit code (128 + signal when
    // killed), or -1 on time-out.
    int waitForExit (int timeoutMs = 5000);

    // Stops a running child (SIGTERM, then SIGKILL) and reaps it.
    void stop();

    // Reads whatever stdout holds now, waiting up to timeoutMs for the text to
    // contain `expected` (empty: just wait for the time-out).
    std::string readOutputUntil (const std::string& expected, int timeoutMs);
    const std::string& getOutput() const noexcept { return output; }

    ChildProcess (const ChildProcess&) = delete;
    ChildProcess& operator= (const ChildProcess&) = delete;

private:
    void readAvailable (int timeoutMs);

    int pid = -1;
    int stdoutFd = -1;
    int stopGraceMs = 2000;
    int exitCode = -1;
    std::string output;
};

// For inputs that may hang or crash the code under test: the body runs in a
// forked child, which exits with the body's result. Returns the child's wait
// status (for WIFEXITED / WEXITSTATUS), or nothing when it was still running
// after timeoutMs and had to be killed.
std::optional<int> runInChild (const std::function<int()>& body, int timeoutMs);
} // namespace testsupport
