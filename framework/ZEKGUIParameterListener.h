#pragma once

// The interface of every control bound to a parameter. The editor calls it on
// the message thread; a control bound to several parameters registers once per
// parameter and receives the index-less calls once per registration.
class ZEKGUIParameterListener
{
public:
    virtual ~ZEKGUIParameterListener() = default;

    // Reads every parameter the control shows again and shows it, notifying nobody.
    virtual void refreshParameters() = 0;

    // Shows the new value, notifying nobody; a knob being dragged keeps its own value.
    virtual void parameterChanged (int parameterIndex, float normalised, float plain) = 0;

    // Creates (on) or removes (off) the control's MIDI-learn overlay.
    virtual void midiLearnModeChanged (bool on) = 0;

    virtual void midiCcAssigned (int parameterIndex, int controller, bool repaint) = 0;
    virtual void midiCcRemoved (int parameterIndex, int controller, bool repaint) = 0;

    // Asks the MIDI processor for the controller of every parameter shown.
    virtual void refreshMidiCcAssignments() = 0;
};
