#pragma once

// The render's fixed sizes, shared by the synthesizer and the parts of its
// render that live in classes of their own.
namespace RenderSizes
{
// Device samples per slice: the render runs every voice once per slice.
constexpr int sliceLength = 32;

// The note voices of the engine, each rendering a slice at twice the device
// rate in one 64-sample block.
constexpr int numNoteVoices = 32;
constexpr int engineBlockLength = 2 * sliceLength;

// Samples the output ring holds.
constexpr int ringSize = 44100;
} // namespace RenderSizes
