#pragma once

#include <cstdint>

// The analog oscillator's band-limited sawtooth, pulse and triangle for up to
// eight note voices as vector lanes, one voice per lane: the phases, the
// naive values, the output smoothers and the pulse's DC blocker run
// lane-parallel with the scalar loop's arithmetic in its order; a sample in
// which a lane passes an edge or takes a sync event runs that lane's scalar
// step (AnalogEdges.h), whose corrections are then added to the lane's own
// ring in the order the scalar loop adds them. So every voice gets the bits
// of its own process().
namespace analoglanes
{
inline constexpr int32_t maxLanes = 8;

// The output smoothers' coefficients of the three waveforms.
inline constexpr float sawSmoothing = 0.6f;
inline constexpr float pulseSmoothing = 0.6f;
inline constexpr float triangleSmoothing = 0.92f;

enum class Wave : int32_t
{
    sawtooth = 0,
    pulse = 1,
    triangle = 2
};

// One voice's waveform: its state, read and written in place, and its block.
// The state must have passed the waveform's start checks (finite, phase in
// 0..1); the ring holds AnalogOscillator::ringSize floats.
struct Lane
{
    double* phase = nullptr;
    bool* pastWidth = nullptr;
    float* smoothed = nullptr;
    float* ring = nullptr;
    int32_t* ringIndex = nullptr;
    double* dcIn = nullptr;         // pulse only
    double* dcOut = nullptr;        // pulse only
    double dcCoefficient = 0.0;     // pulse only

    double incrementPrevious = 0.0, incrementStep = 0.0;   // increment of sample i: previous + (i + 1) step
    double widthPrevious = 0.0, widthStep = 0.0;           // pulse and triangle, the same way
    bool syncEnabled = false;
    const float* syncIn = nullptr;   // finite
    float* audioOut = nullptr;
    float* syncOut = nullptr;        // cleared by the caller; only sync events are written
};

// Renders n samples (1..128) of `count` lanes (1..maxLanes) of one waveform.
void render (Wave wave, const Lane* lanes, int32_t count, int32_t n) noexcept;
} // namespace analoglanes
