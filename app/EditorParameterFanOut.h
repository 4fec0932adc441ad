#pragma once

// What the audio processor calls on its active editor when a parameter's
// value must be shown: the editor tells every control registered for the
// index. The product editor implements it (its editor interface derives from
// it); ZEKAudioProcessor::forwardToEditor finds it on the active editor.
class EditorParameterFanOut
{
public:
    // Message thread. `plain` is 0 when only the normalised value is known.
    virtual void parameterChanged (int index, float normalised, float plain) = 0;

protected:
    // The editor's owner deletes it, never through this interface.
    ~EditorParameterFanOut() = default;
};
