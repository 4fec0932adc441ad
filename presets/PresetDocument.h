#pragma once

#include <juce_core/juce_core.h>

class ModuleConfig;

// Names and forms shared by the preset and snapshot documents.
namespace presetdocument
{
inline constexpr const char* presetRootTag = "Orvane_Preset";
inline constexpr const char* snapshotRootTag = "Orvane_Snapshot";
inline constexpr const char* presetExtension = ".op2";
inline constexpr const char* snapshotExtension = ".oxf";

// Tags are compared without regard to case.
inline bool hasTag (const juce::XmlElement& element, const char* tag)
{
    return element.getTagName().equalsIgnoreCase (tag);
}

// One attribute per value of the configuration, named by the module type's
// parameter names, in parameter order, as real-number text. A value that is
// not finite is written as 0 and set to 0 in the configuration.
void appendParameterAttributes (juce::XmlElement& element, ModuleConfig& config, int moduleType);
} // namespace presetdocument
