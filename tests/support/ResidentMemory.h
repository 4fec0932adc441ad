#pragma once

#include <fstream>
#include <string>

namespace testsupport
{
// VmRSS of this process, in kB (0 where /proc does not say).
inline double residentKB()
{
    std::ifstream status ("/proc/self/status");
    for (std::string line; std::getline (status, line);)
        if (line.rfind ("VmRSS:", 0) == 0)
            return std::stod (line.substr (6));
    return 0.0;
}

inline double residentMB() { return residentKB() / 1024.0; }
} // namespace testsupport
