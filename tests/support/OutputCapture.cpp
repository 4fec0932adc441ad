/*
 * Redirects standard output or standard error at the descriptor level into a file made by mkstemp.
 * The constructor flushes the C stream, saves the descriptor with dup and points it at the file;
 * text() flushes and rereads the whole file. The destructor flushes, puts the saved descriptor
 * back and removes the file.
 */
#include "tests/support/OutputCapture.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace testsupport
{
OutputCapture::OutputCapture (int fd) : descriptor (fd)
{
    const char* tmp = std::getenv ("TMPDIR");
    // An empty TMPDIR counts as unset.
    path = std::string (tmp != nullptr && *tmp != 0 ? tmp : "/tmp") + "/orvane-output-XXXXXX";

    std::vector<char> name (path.begin(), path.end());
    name.push_back (0);
    const int file = mkstemp (name.data());
    path = name.data();

    // Flushing before the swap sends output that is already buffered to the old destination
    // instead of into the capture.
    flush();
    savedFd = dup (descriptor);
    // If mkstemp failed, the descriptor is left as it was and text() finds no file to read.
    if (file >= 0)
    {
        dup2 (file, descriptor);
        close (file);
    }
}

OutputCapture::~OutputCapture()
{
    flush();
    if (savedFd >= 0)
    {
        dup2 (savedFd, descriptor);
        close (savedFd);
    }
    std::remove (path.c_str());
}

void OutputCapture::flush() const
{
    std::fflush (descriptor == STDERR_FILENO ? stderr : stdout);
}

std::string OutputCapture::text() const
{
    flush();
    std::ifstream in (path);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

StdoutCapture::StdoutCapture() : OutputCapture (STDOUT_FILENO) {}

StderrCapture::StderrCapture() : OutputCapture (STDERR_FILENO) {}
} // namespace testsupport
