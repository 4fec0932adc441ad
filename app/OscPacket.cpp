/*
 * Serialises OSC messages and bundles into buffers they own. getSize computes the packet length
 * from the current fields and grows the buffer only when that length exceeds its capacity.
 * getBytes then writes the packet through BoundedWriter, which clips every write at that length
 * and zero-fills the rest. A bundle asks each element for its size and bytes in turn, messages
 * before sub-bundles, and skips null elements in both passes.
 */
#include "app/OscPacket.h"

#include <cstring>

namespace OSC
{
namespace
{
// Writes into a fixed span and never past its end. The fields of a message can
// be changed between getSize() and getBytes(), or disagree with the tags, so
// every write is bounded by the size computed last; what is not written is
// zeroed so no stale heap bytes go out on the network.
class BoundedWriter
{
public:
    BoundedWriter (uint8_t* destination, int64_t length) noexcept
        : data (destination), end (length) {}

    void writeBytes (const void* source, int64_t count) noexcept
    {
        // Clips to the space left, e.g. end 16, position 12, count 8 writes 4 bytes.
        const auto n = count < end - position ? count : end - position;
        if (n > 0)
            std::memcpy (data + position, source, (size_t) n);
        // Position advances only by what fit, so once it reaches end every later write does
        // nothing.
        position += n;
    }

    void writeZeros (int64_t count) noexcept
    {
        const auto n = count < end - position ? count : end - position;
        if (n > 0)
            std::memset (data + position, 0, (size_t) n);
        position += n;
    }

    void writeUint32 (uint32_t value) noexcept
    {
        const uint8_t bytes[4] = { (uint8_t) (value >> 24), (uint8_t) (value >> 16),
                                   (uint8_t) (value >> 8), (uint8_t) value };
        writeBytes (bytes, 4);
    }

    void writeString (const std::string& text) noexcept
    {
        const auto length = (int64_t) text.size();
        writeBytes (text.data(), length);
        // E.g. "/volume" (7 characters) gets one NUL; "/abc" (4) gets four.
        writeZeros (paddedStringSize (length) - length);
    }

    void zeroRest() noexcept { writeZeros (end - position); }

private:
    uint8_t* data;
    int64_t end;
    int64_t position = 0;
};

uint32_t floatBits (float value) noexcept
{
    uint32_t bits;
    // Copies the float's bit pattern into an integer so it can be written big-endian.
    std::memcpy (&bits, &value, sizeof (bits));
    return bits;
}
} // namespace

int64_t Message::getSize()
{
    // Counts list entries, not tags: each integer and float takes 4 bytes whatever the tags say.
    auto total = paddedStringSize ((int64_t) address.size())
               + paddedStringSize ((int64_t) typeTags.size())
               + 4 * (int64_t) integers.size()
               + 4 * (int64_t) floats.size();

    for (const auto& s : strings)
        total += paddedStringSize ((int64_t) s.size());

    // The buffer only grows; a smaller packet reuses it and capacity keeps the largest size seen.
    if (capacity < total)
    {
        buffer.reset (new uint8_t[(size_t) total]);
        capacity = total;
    }

    size = total;
    return size;
}

const uint8_t* Message::getBytes()
{
    if (buffer == nullptr)
        return nullptr;

    if (size < 1)
        return buffer.get();

    BoundedWriter out (buffer.get(), size);
    out.writeString (address);
    out.writeString (typeTags);

    // Separate cursors per list, so the k-th 'f' takes the k-th float, independent of 'i' and 's'
    // tags around it.
    size_t nextInteger = 0, nextFloat = 0, nextString = 0;

    // A tag without a value left in its list writes nothing.
    for (size_t i = 1; i < typeTags.size(); ++i)
    {
        switch (typeTags[i])
        {
            case 'f':
                if (nextFloat < floats.size())
                    out.writeUint32 (floatBits (floats[nextFloat++]));
                break;
            case 'i':
                if (nextInteger < integers.size())
                    out.writeUint32 ((uint32_t) (uint64_t) integers[nextInteger++]);
                break;
            case 's':
                if (nextString < strings.size())
                    out.writeString (strings[nextString++]);
                break;
            default:
                break;
        }
    }

    // Space counted for values with no tag stays zero, e.g. two floats with tags ",f" leave the
    // last 4 bytes as zeros.
    out.zeroRest();
    return buffer.get();
}

int64_t Bundle::getSize()
{
    // 8 bytes for "#bundle" and its NUL, 8 for the time tag.
    int64_t total = 16;

    for (auto* list : { &messages, &bundles })
        for (auto& element : *list)
            if (element != nullptr)
                total += 4 + element->getSize();

    if (capacity < total)
    {
        buffer.reset (new uint8_t[(size_t) total]);
        capacity = total;
    }

    size = total;
    return size;
}

const uint8_t* Bundle::getBytes()
{
    if (buffer == nullptr || size < 1)
        return buffer.get();

    BoundedWriter out (buffer.get(), size);
    out.writeBytes ("#bundle", 8);      // seven characters and a NUL
    out.writeUint32 (timeTagSeconds);
    out.writeUint32 (timeTagFraction);

    for (auto* list : { &messages, &bundles })
    {
        for (auto& element : *list)
        {
            if (element == nullptr)
                continue;

            // Sizing again just before getBytes makes the element's buffer and length current; the
            // prefix matches what Bundle::getSize counted only if the element did not change in
            // between.
            const auto elementSize = element->getSize();
            out.writeUint32 ((uint32_t) elementSize);

            if (const auto* bytes = element->getBytes())
                out.writeBytes (bytes, elementSize);
            else
                out.writeZeros (elementSize);
        }
    }

    out.zeroRest();
    return buffer.get();
}
} // namespace OSC
