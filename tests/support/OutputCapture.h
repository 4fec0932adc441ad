#pragma once

#include <string>

namespace testsupport
{
// Redirects one of this process's output descriptors (standard output or
// standard error) to a temporary file while it lives; text() reads what has
// been written so far.
class OutputCapture
{
public:
    explicit OutputCapture (int descriptor);
    ~OutputCapture();
    std::string text() const;

    OutputCapture (const OutputCapture&) = delete;
    OutputCapture& operator= (const OutputCapture&) = delete;

private:
    void flush() const;

    int descriptor;
    int savedFd = -1;
    std::string path;
};

struct StdoutCapture : OutputCapture
{
    StdoutCapture();
};

struct StderrCapture : OutputCapture
{
    StderrCapture();
};
} // namespace testsupport
