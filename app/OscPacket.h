#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A small writer for outgoing OSC 1.0 packets. Incoming OSC is decoded by liblo.
namespace OSC
{
class OscBase
{
public:
    virtual ~OscBase() = default;

    // Computes the packet size and makes sure the buffer can hold it.
    virtual int64_t getSize() = 0;

    // Serialises the packet and returns the buffer, valid for getSize() bytes
    // until the next getSize() or destruction; null before the first getSize().
    virtual const uint8_t* getBytes() = 0;
};

// One OSC message. The owner fills the public fields directly; the k-th "f"
// tag takes the k-th float, and likewise for "i" and "s".
class Message : public OscBase
{
public:
    Message() = default;

    std::string address;
    std::string typeTags;               // "," then one of f, i, s per argument
    std::vector<int64_t> integers;      // written as their low 32 bits
    std::vector<float> floats;
    std::vector<std::string> strings;

    int64_t getSize() override;
    const uint8_t* getBytes() override;

    int64_t getCapacity() const noexcept { return capacity; }

    Message (const Message&) = delete;
    Message& operator= (const Message&) = delete;

private:
    int64_t capacity = 0;
    int64_t size = 0;
    std::unique_ptr<uint8_t[]> buffer;
};

// "#bundle", a time tag, then each message and after them each sub-bundle,
// every element preceded by its size.
class Bundle : public OscBase
{
public:
    Bundle() = default;

    uint32_t timeTagSeconds = 0;
    uint32_t timeTagFraction = 1;       // seconds 0, fraction 1: immediately
    std::vector<std::unique_ptr<OscBase>> messages;
    std::vector<std::unique_ptr<OscBase>> bundles;

    int64_t getSize() override;
    const uint8_t* getBytes() override;

    int64_t getCapacity() const noexcept { return capacity; }

    Bundle (const Bundle&) = delete;
    Bundle& operator= (const Bundle&) = delete;

private:
    int64_t capacity = 0;
    int64_t size = 0;
    std::unique_ptr<uint8_t[]> buffer;
};

// Bytes an OSC-string of `length` characters takes: the characters and 1 to 4 NULs.
constexpr int64_t paddedStringSize (int64_t length) noexcept
{
    return (length + 4) & ~int64_t (3);
}
} // namespace OSC
