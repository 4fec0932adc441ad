#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

// The description of one parameter; one record per parameter index, filled by
// the parameter table and owned by the parameter manager.
struct ParameterInfo
{
    juce::String shortName;      // host parameter name
    juce::String unitLabel;      // unit of the plain value
    juce::String displayName;    // name shown by the user interface
    juce::String identifier;     // e.g. "KeyboardFollow1/Glide1_Time"; "/" + identifier is the OSC address
    juce::String extraName;      // "None" in every row
    int32_t curve = 0;           // ParameterCurve code
    float minimum = 0.0f;        // first curve constant
    float maximum = 0.0f;        // second curve constant
    float defaultValue = 0.0f;   // default, normalised
    int32_t hostVisible = 0;
    float numSteps = 0.0f;       // 1 for continuous, else the step count
    int32_t moduleId = 0;
    int32_t indexInModule = 0;
    int32_t programType = 0;
};
