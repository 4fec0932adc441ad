/*
 * Starts processes with posix_spawnp and manages them by process id. Waiting, polling and stopping
 * all go through waitForExit, which reaps the child with waitpid; once it has, it sets pid to -1
 * and keeps the exit code. The constructor picks where stdout goes: a pipe whose read end
 * readOutputUntil reads in short polled slices, a log file that takes stderr too, or /dev/null.
 * runInChild works separately: it forks, runs a function in the child and returns its raw wait
 * status, killing the child after a time-out.
 */
#include "tests/support/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

extern char** environ;

namespace testsupport
{
namespace
{
using Clock = std::chrono::steady_clock;

int elapsedMs (Clock::time_point start)
{
    return (int) std::chrono::duration_cast<std::chrono::milliseconds> (Clock::now() - start).count();
}
} // namespace

namespace
{
ChildProcess::Options capturing (bool captureStdout)
{
    ChildProcess::Options options;
    options.captureStdout = captureStdout;
    return options;
}
} // namespace

ChildProcess::ChildProcess (std::vector<std::string> arguments, bool captureStdout)
    : ChildProcess (std::move (arguments), capturing (captureStdout))
{
}

ChildProcess::ChildProcess (std::vector<std::string> arguments, const Options& options)
    : stopGraceMs (options.stopGraceMs)
{
    // setpriv ends the child with this process: a JACK server left behind
    // keeps one of the machine's few server slots, and an application left
    // behind keeps the single-instance lock.
    if (options.endsWithThisProcess)
        arguments.insert (arguments.begin(), { "setpriv", "--pdeathsig", "TERM", "--" });

    // argv points into the strings of arguments, which live until the constructor ends;
    // posix_spawnp needs the final null.
    std::vector<char*> argv;
    for (auto& a : arguments)
        argv.push_back (a.data());
    argv.push_back (nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    int pipeFds[2] = { -1, -1 };

    // If the pipe cannot be made, stdout falls back to the log file or /dev/null. dup2 clears
    // close-on-exec on the copy, so the child's stdout stays open across exec.
    if (options.captureStdout && pipe2 (pipeFds, O_CLOEXEC) == 0)
    {
        posix_spawn_file_actions_adddup2 (&actions, pipeFds[1], STDOUT_FILENO);
    }
    else if (! options.logFile.empty())
    {
        posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, options.logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        // stderr becomes a copy of the log descriptor, so both streams append to the same file.
        posix_spawn_file_actions_adddup2 (&actions, STDOUT_FILENO, STDERR_FILENO);
    }
    else
    {
        // Only stdout is discarded; stderr stays the same as this process's.
        posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    }

    if (! options.stdinFile.empty())
        posix_spawn_file_actions_addopen (&actions, STDIN_FILENO, options.stdinFile.c_str(), O_RDONLY, 0);

    // The child must not keep copies of this process's descriptors (an
    // inherited OSC server socket would hold its port after the server closed
    // it; X connection, JACK sockets).
    posix_spawn_file_actions_addclosefrom_np (&actions, 3);

    pid_t child = -1;
    // On failure pid stays -1, so isStarted is false and waiting, signalling and stopping do
    // nothing.
    if (posix_spawnp (&child, argv[0], &actions, nullptr, argv.data(), environ) == 0)
        pid = child;

    posix_spawn_file_actions_destroy (&actions);

    // The parent closes its write end so that a read reports end of file once the child's copy
    // closes.
    if (pipeFds[1] >= 0)
        close (pipeFds[1]);

    stdoutFd = pipeFds[0];
}

ChildProcess::~ChildProcess()
{
    stop();
    if (stdoutFd >= 0)
        close (stdoutFd);
}

int ChildProcess::waitForExit (int timeoutMs)
{
    if (pid <= 0)
        return exitCode;

    const auto start = Clock::now();

    for (;;)
    {
        int status = 0;
        // Polls every 2 ms without blocking. A child killed by SIGTERM (15) yields 128 + 15 = 143,
        // and a time-out of 0 checks only once.
        const auto r = waitpid (pid, &status, WNOHANG);

        if (r == pid)
        {
            pid = -1;
            exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
            return exitCode;
        }

        // A waitpid error also returns -1 and leaves pid set.
        if (r < 0 || elapsedMs (start) >= timeoutMs)
            return -1;

        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }
}

bool ChildProcess::isRunning()
{
    if (pid <= 0)
        return false;
    // A child that has ended is reaped here, so a later waitForExit returns the kept code.
    return waitForExit (0) == -1;
}

bool ChildProcess::sendSignal (int signalNumber)
{
    return pid > 0 && kill (pid, signalNumber) == 0;
}

void ChildProcess::stop()
{
    if (pid <= 0)
        return;

    kill (pid, SIGTERM);
    // If the child has not exited after stopGraceMs, SIGKILL follows, with up to 5 s more of
    // waiting.
    if (waitForExit (stopGraceMs) == -1 && pid > 0)
    {
        kill (pid, SIGKILL);
        waitForExit (5000);
    }
}

void ChildProcess::readAvailable (int timeoutMs)
{
    if (stdoutFd < 0)
        return;

    pollfd p { stdoutFd, POLLIN, 0 };
    if (poll (&p, 1, timeoutMs) <= 0)
        return;

    char chunk[4096];
    // Each call makes one read of at most 4096 bytes; end of file and errors add nothing.
    const auto n = read (stdoutFd, chunk, sizeof (chunk));
    if (n > 0)
        output.append (chunk, (size_t) n);
}

std::string ChildProcess::readOutputUntil (const std::string& expected, int timeoutMs)
{
    const auto start = Clock::now();

    // Output builds up across calls and the whole of it is searched, so text seen earlier matches
    // at once. An empty expected waits for the full time-out.
    while (expected.empty() || output.find (expected) == std::string::npos)
    {
        const auto left = timeoutMs - elapsedMs (start);
        if (left <= 0)
            break;
        // Waits in slices of at most 20 ms, e.g. a 50 ms time-out runs as 20, 20 and 10.
        readAvailable (left < 20 ? left : 20);
    }

    return output;
}

std::optional<int> runInChild (const std::function<int()>& body, int timeoutMs)
{
    const pid_t child = ::fork();
    if (child < 0)
        return std::nullopt;
    // _exit ends the child without running this process's exit handlers or flushing its copied
    // stdio buffers.
    if (child == 0)
        ::_exit (body());

    int status = 0;
    // waited counts only the sleeps, so the real wait can run a little longer than timeoutMs.
    for (int waited = 0; waited < timeoutMs; waited += 10)
    {
        if (::waitpid (child, &status, WNOHANG) == child)
            return status;
        ::usleep (10000);
    }

    ::kill (child, SIGKILL);
    ::waitpid (child, &status, 0);
    // The killed child has been reaped above, so it is not left behind as a zombie.
    return std::nullopt;
}
} // namespace testsupport
