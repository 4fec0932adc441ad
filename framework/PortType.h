#pragma once

#include <cstdint>

// The code of a module port. An output's code picks the row, an input's code
// the column of the connection amount tables. Codes 1 and 3 belong to no port
// but keep their row and column in the tables.
using PortType = int32_t;

namespace PortTypes
{
enum : int32_t
{
    plain = 0,
    keyboardPitch = 2,
    envelope = 4,
    pitch = 5,
    cutoff = 6,
    delayTime = 7,
    rate = 8
};

constexpr int32_t numSourceTypes = 7;        // output codes 0..6
constexpr int32_t numDestinationTypes = 9;   // input codes 0..8
} // namespace PortTypes
