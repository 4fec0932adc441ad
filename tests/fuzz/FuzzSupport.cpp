/*
 * Gives the fuzz harnesses process-wide support. Two function-local statics hold the sandbox
 * folder and the name of the input being replayed. startUp makes the sandbox once, points the
 * home, data, config and temporary variables at its subfolders, starts JUCE with the calling
 * thread as message thread, and hooks the realtime queue drain into the test message pump. fail
 * reports to standard error and, when an environment variable names one, to a file, then aborts.
 * deliverQueued and writeRaw are helpers the harnesses call for each input.
 */
#include "tests/fuzz/FuzzSupport.h"

#include "framework/ZEKMessageBroadcaster.h"
#include "tests/support/MessageManagerFixture.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace fuzz
{
namespace
{
juce::File& sandboxFolder()
{
    // Stays empty until startUp fills it; startUp tests for the empty File to know whether it
    // already ran.
    static juce::File folder;
    return folder;
}

juce::String& currentInput()
{
    static juce::String name;
    return name;
}
} // namespace

void fail (const juce::String& what)
{
    auto text = "\nfuzz check failed: " + what + "\n";
    if (currentInput().isNotEmpty())
        text << "input: " << currentInput() << "\n";
    std::fputs (text.toRawUTF8(), stderr);
    std::fflush (stderr);

    // scripts/fuzz.sh closes the harness's standard error (the product's
    // words on every bad input would fill the log) and names a file that it
    // copies into the log instead.
    if (const char* file = std::getenv ("ORVANE_FUZZ_FAILURE_FILE"))
    {
        // O_APPEND adds to whatever the file already holds instead of replacing it.
        const int fd = ::open (file, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd >= 0)
        {
            [[maybe_unused]] const auto written = ::write (fd, text.toRawUTF8(), text.getNumBytesAsUTF8());
            ::close (fd);
        }
    }
    // abort skips the atexit handlers, so after a failure the sandbox folder is left on disk.
    std::abort();
}

void startUp()
{
    // A second call finds the folder set and returns, so the environment and JUCE are set up only
    // once per process.
    if (sandboxFolder() != juce::File())
        return;

    // Never the real home: the settings, mapping and preference files follow
    // these variables, and a harness writes them on every input.
    const auto base = juce::SystemStats::getEnvironmentVariable ("TMPDIR", "/tmp");
    // A TMPDIR that is not an absolute path falls back to /tmp. mkdtemp replaces the six X's in
    // place, which is why the pattern is a writable std::string.
    std::string pattern = (base.startsWithChar ('/') ? base : juce::String ("/tmp")).toStdString() + "/orvane-fuzz-XXXXXX";
    if (::mkdtemp (pattern.data()) == nullptr)
    {
        std::fprintf (stderr, "fuzz: cannot create %s\n", pattern.c_str());
        std::abort();
    }
    sandboxFolder() = juce::File (juce::String::fromUTF8 (pattern.c_str()));
    // The four subfolders are made before the variables are pointed at them.
    for (const char* name : { "home", "data", "config", "tmp" })
        sandboxFolder().getChildFile (name).createDirectory();
    ::setenv ("HOME", sandboxFolder().getChildFile ("home").getFullPathName().toRawUTF8(), 1);
    ::setenv ("XDG_DATA_HOME", sandboxFolder().getChildFile ("data").getFullPathName().toRawUTF8(), 1);
    ::setenv ("XDG_CONFIG_HOME", sandboxFolder().getChildFile ("config").getFullPathName().toRawUTF8(), 1);
    ::setenv ("TMPDIR", sandboxFolder().getChildFile ("tmp").getFullPathName().toRawUTF8(), 1);

    juce::initialiseJuce_GUI();
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    // Registers the realtime queue drain as a hook of the test message pump, next to its own
    // message delivery.
    testsupport::addDrainHook ([] { ZEKMessageBroadcaster::drainRealtimeQueue(); });

    // The folder goes with the process (libFuzzer ends with exit()).
    std::atexit ([] { sandboxFolder().deleteRecursively(); });
}

const juce::File& sandbox()
{
    return sandboxFolder();
}

void deliverQueued()
{
    testsupport::drainMessages();
    ZEKMessageBroadcaster::drainRealtimeQueue();
    // Messages are drained, then the realtime queue, then messages again, so messages posted while
    // the realtime queue is delivered are also delivered.
    testsupport::drainMessages();
}

bool writeRaw (const std::string& path, const void* data, size_t size)
{
    const int fd = ::open (path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const auto* bytes = static_cast<const char*> (data);
    size_t done = 0;
    while (done < size)
    {
        // write may store fewer bytes than asked, so the loop resumes from done.
        const auto n = ::write (fd, bytes + done, size - done);
        // An error or a zero-length write ends the loop early; done then falls short of size and
        // the result is false.
        if (n <= 0)
            break;
        done += (size_t) n;
    }
    ::close (fd);
    return done == size;
}

void setCurrentInput (const juce::String& name)
{
    currentInput() = name;
}
} // namespace fuzz
