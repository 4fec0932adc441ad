#pragma once

#include <juce_core/juce_core.h>

// Told which control the user touched last, by its parameter identifier
// ("KeyboardFollow1/Glide1_Time"); the control page shows it as the OSC
// address. An empty identifier is passed on as well. Message thread.
class OSCTextListener
{
public:
    virtual ~OSCTextListener() = default;
    virtual void oscControlNameChanged (juce::String identifier) = 0;
};
