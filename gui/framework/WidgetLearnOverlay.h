#pragma once

// The MIDI-learn overlay every learnable control lays over itself: created
// once when learn mode comes on, deleted when it goes off, and only for a
// parameter the store holds and a host may map.

#include "gui/framework/MidiLearnToggleButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ZEKEditorInterface;
struct ParameterInfo;

namespace widgetlearn
{
// Applies one midiLearnModeChanged (on) to `overlay` over `host`. `shown`
// follows the overlay's existence. Calling it twice with the same state is harmless.
void setLearnMode (bool on, std::unique_ptr<MidiLearnToggleButton>& overlay, bool& shown,
                   juce::Component& host, ZEKEditorInterface* editor, int parameterIndex,
                   int assignedCc, const ParameterInfo* info);

// The controller mapped to the parameter now, -1 when none or when there is no editor.
int currentController (ZEKEditorInterface* editor, int parameterIndex);

// Shows `cc` on the overlay when there is one.
inline void showController (MidiLearnToggleButton* overlay, int cc, bool repaint)
{
    if (overlay != nullptr)
        overlay->setCC (cc, repaint);
}

// Sends the parameter's OSC name when the store holds the parameter.
void sendOscName (ZEKEditorInterface* editor, const ParameterInfo* info);

// The parameter's record, or null when there is no editor or the store does not hold the index.
ParameterInfo* findInfo (ZEKEditorInterface* editor, int parameterIndex);
} // namespace widgetlearn
