/*
 * Checks an OSC datagram's byte layout without decoding any value. isWellFormedDatagram rejects
 * null and calls isPacket. isPacket checks 4-byte alignment, then either reads the bytes as a
 * message or walks the bundle elements. It recurses into each element with a depth counter.
 * isMessage reads the address and type-tag strings with stringLength. It then steps through the
 * tags, advancing an offset by each argument's size, and fails as soon as one would pass the end.
 */
#include "app/OscDatagramCheck.h"

#include <cstdint>
#include <cstring>

namespace OSC
{
namespace
{
uint32_t readBigEndian32 (const uint8_t* p) noexcept
{
    // OSC sizes are big-endian.
    return ((uint32_t) p[0] << 24) | ((uint32_t) p[1] << 16) | ((uint32_t) p[2] << 8) | (uint32_t) p[3];
}

// The padded length of the string at `offset`, or 0 when it is not
// terminated inside the packet or its padding is not zeros.
std::size_t stringLength (const uint8_t* p, std::size_t size, std::size_t offset) noexcept
{
    // The search is bounded by size - offset, so it never reads past the packet; callers keep
    // offset below size.
    const void* zero = std::memchr (p + offset, 0, size - offset);
    if (zero == nullptr)
        return 0;

    const std::size_t text = (std::size_t) (static_cast<const uint8_t*> (zero) - (p + offset));
    // Rounds up to a multiple of 4, counting the terminator: 3 characters give 4 bytes, 4 or 5
    // characters give 8.
    const std::size_t padded = (text + 4) & ~(std::size_t) 3;
    if (padded > size - offset)
        return 0;
    // Every padding byte must be zero, not just the first.
    for (std::size_t k = text; k < padded; ++k)
        if (p[offset + k] != 0)
            return 0;
    return padded;
}

bool isMessage (const uint8_t* p, std::size_t size) noexcept
{
    std::size_t at = 0;
    const std::size_t address = stringLength (p, size, at);
    if (address == 0)
        return false;
    at += address;

    // The type tags; a message without them is not one we could use.
    if (at >= size || p[at] != ',')
        return false;
    const std::size_t tagsAt = at;
    const std::size_t tags = stringLength (p, size, at);
    if (tags == 0)
        return false;
    at += tags;

    // Starts past the ','; the tag string was found terminated inside the packet, so the loop
    // stops at its NUL.
    for (std::size_t t = tagsAt + 1; p[t] != 0; ++t)
    {
        std::size_t need = 0;
        switch (p[t])
        {
            case 'i': case 'f': case 'c': case 'r': case 'm':
                need = 4;
                break;
            case 'h': case 't': case 'd':
                need = 8;
                break;
            case 'T': case 'F': case 'N': case 'I': case '[': case ']':
                need = 0;
                break;
            case 's': case 'S':
            {
                if (at >= size)
                    return false;
                need = stringLength (p, size, at);
                if (need == 0)
                    return false;
                break;
            }
            case 'b':
            {
                // A blob needs its 4-byte size field first; checking this also keeps size - at - 4
                // below from wrapping.
                if (size - at < 4)
                    return false;
                const uint32_t length = readBigEndian32 (p + at);
                // Values above the largest signed 32-bit number are rejected.
                if (length > 0x7fffffffu)
                    return false;
                // E.g. a blob of 5 bytes is padded to 8, so it takes 12 bytes with its size field.
                const std::size_t padded = ((std::size_t) length + 3) & ~(std::size_t) 3;
                if (padded > size - at - 4)
                    return false;
                need = 4 + padded;
                break;
            }
            default:
                return false;
        }

        if (need > size - at)
            return false;
        at += need;
    }

    // Bytes left after the last argument make the packet not a message.
    return at == size;
}

bool isPacket (const uint8_t* p, std::size_t size, int depth) noexcept
{
    if (size == 0 || size % 4 != 0)
        return false;

    // Anything not starting with the 8 bytes "#bundle" and its NUL, including packets shorter than
    // 8, is checked as a message.
    if (size < 8 || std::memcmp (p, "#bundle", 8) != 0)
        return isMessage (p, size);

    // A bundle at depth maxBundleDepth is refused; a message at that depth is still read.
    if (depth >= maxBundleDepth || size < 16)
        return false;

    std::size_t at = 16;   // "#bundle\0" and the time tag
    while (at < size)
    {
        if (size - at < 4)
            return false;
        const uint32_t length = readBigEndian32 (p + at);
        at += 4;
        // at is at most size here, because 4 bytes were known to remain, so size - at cannot wrap.
        if (length < 4 || length % 4 != 0 || length > size - at)
            return false;
        if (! isPacket (p + at, length, depth + 1))
            return false;
        at += length;
    }
    // A bundle with no elements, exactly 16 bytes, passes.
    return true;
}
} // namespace

bool isWellFormedDatagram (const void* data, std::size_t size) noexcept
{
    if (data == nullptr)
        return false;
    return isPacket (static_cast<const uint8_t*> (data), size, 0);
}
} // namespace OSC
