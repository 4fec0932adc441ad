/*
 * Reads a file into memory through one helper, readUpTo. It opens the path without blocking,
 * checks that the open descriptor is a regular file and reads in growing chunks until end of file
 * or a byte limit. read and readStart differ only in whether reaching the limit refuses the file
 * or simply stops. describe turns a status into text.
 */
#include "framework/RegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace regularfile
{
namespace
{
Status readUpTo (const juce::File& file, juce::int64 maxBytes, bool refuseLonger, juce::MemoryBlock& data)
{
    data.reset();
    // An empty path or a negative limit reads as missing.
    if (file == juce::File() || maxBytes < 0)
        return Status::missing;

    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? Status::missing : Status::unreadable;

    struct Closer
    {
        int fd;
        ~Closer() { ::close (fd); }
    } closer { fd };

    struct stat info {};
    if (::fstat (fd, &info) != 0)
        return Status::unreadable;
    if (! S_ISREG (info.st_mode))
        return Status::notRegular;
    if (refuseLonger && info.st_size > maxBytes)
        return Status::tooLarge;

    // The size is only a hint: the bytes are counted as they come, up to one
    // past the limit.
    const auto limit = (size_t) maxBytes + (refuseLonger ? 1 : 0);
    constexpr size_t chunk = 1 << 16;
    // Sized one past the reported size, so a file that matches its size ends with a zero-byte read
    // and no regrowth.
    data.setSize (juce::jmin (limit, (size_t) info.st_size + 1), false);
    size_t used = 0;
    for (;;)
    {
        if (used == data.getSize())
        {
            if (used >= limit && ! refuseLonger)
                break;
            if (used >= limit)
            {
                data.reset();
                return Status::tooLarge;
            }
            // Grows by at least one chunk or half the bytes held, never past limit.
            data.setSize (juce::jmin (limit, used + juce::jmax (chunk, used / 2)), false);
        }

        const auto n = ::read (fd, static_cast<char*> (data.getData()) + used, juce::jmin (chunk, data.getSize() - used));
        if (n < 0)
        {
            // A read interrupted by a signal is retried.
            if (errno == EINTR)
                continue;
            data.reset();
            return Status::unreadable;
        }
        if (n == 0)
            break;
        used += (size_t) n;
    }

    if (used > (size_t) maxBytes)
    {
        data.reset();
        return Status::tooLarge;
    }
    data.setSize (used, false);
    return Status::ok;
}
} // namespace

Status read (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& data)
{
    return readUpTo (file, maxBytes, true, data);
}

Status readStart (const juce::File& file, juce::int64 count, juce::MemoryBlock& data)
{
    return readUpTo (file, count, false, data);
}

const char* describe (Status status) noexcept
{
    switch (status)
    {
        case Status::ok:           return "read";
        case Status::missing:      return "missing";
        case Status::notRegular:   return "not a regular file";
        case Status::tooLarge:     return "too large";
        case Status::unreadable:   return "cannot be read";
    }
    // A value outside the listed statuses gets the generic text.
    return "cannot be read";
}
} // namespace regularfile
