#pragma once

#include <juce_core/juce_core.h>

// What the processor and the editor hand out of the OSC server.
class OscServerInterface
{
public:
    // The port text of the last successful start; "5123" before any start.
    virtual juce::String getPort() const = 0;

    // Opens the UDP port and starts receiving: -10215 on success, -10211 when
    // the text is not a port 1..65535 or the port cannot be opened.
    virtual long start (const juce::String& portText) = 0;

    // Stops receiving and closes the port; nothing when not running.
    virtual void stop() = 0;

    virtual bool isRunning() const = 0;

    // Stops when running, then starts on the port text.
    virtual long restart (const juce::String& portText) = 0;

protected:
    // Never deleted through the interface; the processor owns the server.
    ~OscServerInterface() = default;
};
