#pragma once

// The application's window in a GUI test: it takes the keyboard focus and
// plays the computer keys as the standalone window does, through the
// processor's locked note route (a key down starts middle C, a key up ends
// it). A key that reaches the engine after a test's clicks shows that the
// clicks left the keys with the window.

#include "engine/MidiMessageProcessorInterface.h"
#include "tests/support/gui/DesktopHost.h"

namespace guitest
{
class PlayingWindow : public HostPanel
{
public:
    static constexpr int note = 60;

    PlayingWindow (int width, int height, MidiMessageProcessorInterface* notesTo)
        : HostPanel (width, height), midi (notesTo)
    {
        setWantsKeyboardFocus (true);
    }

    bool keyStateChanged (bool isKeyDown) override
    {
        if (midi == nullptr)
            return false;
        if (isKeyDown)
            midi->noteOnLocked (0, note, 0.7f);
        else
            midi->noteOffLocked (0, note);
        return true;
    }

private:
    MidiMessageProcessorInterface* midi = nullptr;
};
} // namespace guitest
