#include "tests/support/ChildProcess.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport
{
std::optional<int> runInChild (const std::function<int()>& body, int timeoutMs)
{
    const pid_t child = ::fork();
    if (child < 0)
        return std::nullopt;
    if (child == 0)
        ::_exit (body());

    int status = 0;
    for (int waited = 0; waited < timeoutMs; waited += 10)
    {
        if (::waitpid (child, &status, WNOHANG) == child)
            return status;
        ::usleep (10000);
    }

    ::kill (child, SIGKILL);
    ::waitpid (child, &status, 0);
    return std::nullopt;
}
} // namespace testsupport
