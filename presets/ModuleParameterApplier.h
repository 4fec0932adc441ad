#pragma once

#include "framework/ModuleParameters.h"

#include <juce_core/juce_core.h>

class ZEKAudioProcessorInterface;

// What one module element did to the parameters.
struct ModuleApplyCounts
{
    int set = 0;       // parameters set
    int clamped = 0;   // values that were no number, not a number, or outside their range
};

// The preset tempo carries the tempo itself, not a normalised value.
constexpr int presetTempoParameter = getParameterIndex (ModuleId::synthesizer,
                                                       SynthesizerModuleParameter::PresetBpm);
constexpr double maximumPresetTempo = 320.0;

// Sets every parameter of one module instance from the attributes of a
// "module" element, through the processor's parameter store, in the module's
// parameter order. The instance is named by its program type name (exact:
// "Voice", "ProgramVoice", "ProgramEffect", "Synthesizer"), its module type
// and its 1-based instance; one the engine does not have sets nothing. An
// attribute is found by the parameter's name; a missing one takes the
// catalogue's default for "Voice" modules and 0 for the others. A value is
// read as a decimal number (text that does not start with one reads 0); NaN
// gives 0, then it is limited to 0..1, the preset tempo to 0..320.
ModuleApplyCounts applyPresetModuleToParameters (ZEKAudioProcessorInterface* processor,
                                                 const juce::String& programTypeName,
                                                 int moduleType, int instance,
                                                 const juce::XmlElement& moduleElement);

namespace presetvalues
{
// Reads a real number as readRealNumber does, whatever the locale; `isNumber`
// tells whether the text (after white space) starts with a number at all.
double readReal (const juce::String& text, bool& isNumber);

// Reads a decimal integer from the start of the text (white space and a sign
// allowed), saturated to the 64-bit range; 0 when it starts with no digit.
juce::int64 readInteger (const juce::String& text) noexcept;
} // namespace presetvalues
