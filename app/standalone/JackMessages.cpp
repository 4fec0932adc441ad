#include "app/standalone/JackMessages.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdio>

namespace jackmessages
{
namespace
{
std::atomic<int> numProbing { 0 };

extern "C" void printUnlessProbing (const char* text)
{
    if (numProbing.load() > 0 || text == nullptr)
        return;
    std::fprintf (stderr, "%s\n", text);
    std::fflush (stderr);
}

using SetHandler = void (*) (void (*) (const char*));

// The handler is libjack's own state, shared with JUCE, which loads the same
// library at run time. Without libjack there is nothing to quieten.
void routeThroughOurHandler()
{
    static const bool routed = []
    {
        void* library = dlopen ("libjack.so.0", RTLD_LAZY);
        if (library == nullptr)
            return false;
        for (const char* name : { "jack_set_error_function", "jack_set_info_function" })
            if (auto set = reinterpret_cast<SetHandler> (dlsym (library, name)))
                set (printUnlessProbing);
        return true;
    }();
    (void) routed;
}
} // namespace

QuietWhileProbing::QuietWhileProbing()
{
    routeThroughOurHandler();
    numProbing.fetch_add (1);
}

QuietWhileProbing::~QuietWhileProbing()
{
    numProbing.fetch_sub (1);
}
} // namespace jackmessages
