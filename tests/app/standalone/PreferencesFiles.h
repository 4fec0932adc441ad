#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

// The application's preferences file as the standalone tests seed it.
namespace standalonetest
{
// The device state the window tests and the end-to-end runs seed: the JACK
// device "system" at 48 kHz in 256-frame blocks.
inline juce::String jackDeviceState()
{
    juce::XmlElement setup ("DEVICESETUP");
    setup.setAttribute ("deviceType", "JACK");
    setup.setAttribute ("audioOutputDeviceName", "system");
    setup.setAttribute ("audioInputDeviceName", "");
    setup.setAttribute ("audioDeviceRate", 48000.0);
    setup.setAttribute ("audioDeviceBufferSize", 256);
    return setup.toString (juce::XmlElement::TextFormat().singleLine());
}

// Writes a preferences file holding these values (name, text) in this order,
// its folder made first; false when it could not be written.
inline bool writePreferencesFile (const juce::File& file, const std::vector<std::pair<juce::String, juce::String>>& values)
{
    juce::XmlElement properties ("PROPERTIES");
    for (const auto& [key, text] : values)
    {
        auto* value = properties.createNewChildElement ("VALUE");
        value->setAttribute ("name", key);
        value->setAttribute ("val", text);
    }
    file.getParentDirectory().createDirectory();
    return properties.writeTo (file);
}
} // namespace standalonetest
