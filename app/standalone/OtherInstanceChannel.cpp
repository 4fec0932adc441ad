#include "app/standalone/OtherInstanceChannel.h"

#include <juce_events/juce_events.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace otherinstance
{
namespace
{
constexpr const char request[] = "come forward\n";
constexpr int requestLength = (int) sizeof (request) - 1;

std::atomic<RoundHook> roundHook { nullptr };

// An abstract address: a zero byte, then the name (no terminator).
socklen_t makeAddress (const juce::String& channel, sockaddr_un& address)
{
    std::memset (&address, 0, sizeof (address));
    address.sun_family = AF_UNIX;
    const auto name = socketNameFor (channel);
    const auto length = juce::jmin ((size_t) name.getNumBytesAsUTF8(), sizeof (address.sun_path) - 1);
    std::memcpy (address.sun_path + 1, name.toRawUTF8(), length);
    return (socklen_t) (offsetof (sockaddr_un, sun_path) + 1 + length);
}

// Reads up to `size` bytes, waiting at most `timeoutMs` in all.
int readWithin (int fd, char* buffer, int size, int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    int got = 0;
    while (got < size)
    {
        const auto now = juce::Time::getMillisecondCounter();
        if (now >= deadline)
            break;
        pollfd p { fd, POLLIN, 0 };
        if (::poll (&p, 1, (int) (deadline - now)) <= 0)
            break;
        const auto n = ::read (fd, buffer + got, (size_t) (size - got));
        if (n <= 0)
            break;
        got += (int) n;
    }
    return got;
}
} // namespace

juce::String socketNameFor (const juce::String& channel)
{
    // JUCE's single-instance lock file of that name, where it keeps it: the
    // listener is whoever holds that very file, so a second lock folder (a
    // container, a private /var/tmp) makes a second channel.
    juce::String lock = "none";
    struct stat info {};
    for (const char* folder : { "/var/tmp", "/tmp" })
        if (juce::File (folder).isDirectory())
        {
            const auto file = juce::File (folder).getChildFile ("juceAppLock_" + channel);
            if (::stat (file.getFullPathName().toRawUTF8(), &info) == 0)
                lock = juce::String::toHexString ((juce::int64) info.st_dev) + ":" + juce::String::toHexString ((juce::int64) info.st_ino);
            break;
        }
    return channel + "-" + juce::String ((int) ::getuid()) + "-" + lock;
}

//==============================================================================
Listener::Listener (const juce::String& channel, std::function<void()> callback)
    : juce::Thread ("other instances"), onRequest (std::move (callback))
{
    const int fd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return;

    sockaddr_un address {};
    const auto length = makeAddress (channel, address);
    if (::bind (fd, reinterpret_cast<const sockaddr*> (&address), length) != 0 || ::listen (fd, 4) != 0)
    {
        ::close (fd);
        return;
    }

    socket = fd;
    startThread();
}

Listener::~Listener()
{
    alive->store (false);
    signalThreadShouldExit();
    if (socket >= 0)
        ::shutdown (socket, SHUT_RDWR);   // wakes the poll at once
    // Never killed: JUCE cancels a thread that outlives a stop's time limit,
    // and a thread cancelled inside poll or JUCE's message posting aborts the
    // process, before the quit has saved anything. On a starved machine the
    // thread may take seconds to be scheduled; its own rounds are short.
    stopThread (-1);
    if (socket >= 0)
        ::close (socket);
}

void Listener::run()
{
    while (! threadShouldExit())
    {
        if (auto hook = roundHook.load())
            hook();
        pollfd p { socket, POLLIN, 0 };
        const int ready = ::poll (&p, 1, 1000);
        if (ready < 0 && errno != EINTR)
            return;
        if (ready <= 0 || threadShouldExit())
            continue;
        if ((p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0)
            return;

        const int connection = ::accept4 (socket, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        answer (connection);
        ::close (connection);
    }
}

void Listener::answer (int connection)
{
    // A peer that sends nothing or something else is simply dropped.
    char buffer[requestLength] {};
    if (readWithin (connection, buffer, requestLength, 500) != requestLength
        || std::memcmp (buffer, request, (size_t) requestLength) != 0)
        return;

    // The reply says the request was taken; the work is the message thread's.
    (void) ::write (connection, "ok\n", 3);
    juce::MessageManager::callAsync ([alive = alive, callback = onRequest]
    {
        if (alive->load() && callback)
            callback();
    });
}

void setRoundHook (RoundHook hook) noexcept
{
    roundHook.store (hook);
}

//==============================================================================
bool askToComeForward (const juce::String& channel)
{
    const int fd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;

    sockaddr_un address {};
    const auto length = makeAddress (channel, address);
    bool taken = false;
    if (::connect (fd, reinterpret_cast<const sockaddr*> (&address), length) == 0
        && ::write (fd, request, (size_t) requestLength) == requestLength)
    {
        char reply[3] {};
        taken = readWithin (fd, reply, 3, 1000) == 3 && std::memcmp (reply, "ok\n", 3) == 0;
    }
    ::close (fd);
    return taken;
}
} // namespace otherinstance
