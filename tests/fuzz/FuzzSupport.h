#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

// What every harness shares. A broken expectation ends the process with a
// message, so libFuzzer keeps the input and the replay test fails on it.
// Every file a harness writes lives in one sandbox folder per process, which
// is also HOME, XDG_DATA_HOME, XDG_CONFIG_HOME and TMPDIR.
namespace fuzz
{
[[noreturn]] void fail (const juce::String& what);

// Once per process: the sandbox and JUCE's message thread (the caller's).
void startUp();
const juce::File& sandbox();

// Delivers everything queued for the message thread and the real-time route.
void deliverQueued();

// Writes bytes as the whole content of a path given as raw bytes (no UTF-8
// check, no temporary file); false when the system refuses.
bool writeRaw (const std::string& path, const void* data, size_t size);

// The replay driver names the input it runs, for fail().
void setCurrentInput (const juce::String& name);
} // namespace fuzz

#define FUZZ_CHECK(condition, what)                                              \
    do                                                                           \
    {                                                                            \
        if (! (condition))                                                       \
            ::fuzz::fail (juce::String (#condition) + ": " + juce::String (what)); \
    } while (false)

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);
