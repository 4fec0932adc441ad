#pragma once

// The gate codes a keyboard follow sends on its gate output, and the
// envelopes, LFOs and sequencers read on input 0, compared exactly. A note
// start is sent for one block, then held; a release for one block, then no
// gate; a kill until the next note start.
namespace GateCode
{
inline constexpr float none = 0.0f;
inline constexpr float noteStart = 1.0f;
inline constexpr float noteHeld = 2.0f;
inline constexpr float noteReleased = 3.0f;
inline constexpr float kill = 4.0f;   // a fast fade
} // namespace GateCode
