#pragma once

#include <cstdint>

class VoiceBase;

// The rest of the render while nothing sounds. Sounding: the whole render
// runs. Once no note voice plays and the master effects' output has stayed
// below restLevel for spanSamples (at once when they heard no note since they
// were cleared), clearing: the effect modules are cleared one per slice
// (delay lines are megabytes). Then settling: the effects run on silence for
// settleSeconds, and again after every edit of the sound made meanwhile, so
// that their smoothed settings reach their values before the next note, as
// in an engine that was never at rest. Then resting: the note voices and the
// effects are skipped and the slice is silence, until a note voice plays or
// the sound is edited. Audio thread only.
class RenderRest
{
public:
    enum class State { sounding, clearing, settling, resting };

    // -120 dBFS: an effect output below it is inaudible.
    static constexpr float restLevel = 1.0e-6f;

    static constexpr double settleSeconds = 4.0;

    // Device samples the effects' output must stay below restLevel after it
    // has heard a note: the longest way a sound can hide inside them, three
    // effect slots in a row each holding an echo line's worth and a reverb's.
    static int64_t spanSamples (double deviceRate) noexcept;

    // Device samples of settleSeconds.
    static int64_t settleSamples (double deviceRate) noexcept;

    State getState() const noexcept { return state; }

    // Before the note voices render, given whether one plays and the sound's
    // edit count: true while the rest goes on (the slice is silence). A note
    // ends the rest; an edit sends the effects back to settle.
    bool continuesResting (bool voicesPlay, uint32_t soundEdits, double deviceRate) noexcept;

    // Before the effects render: while clearing, clears the next switched-on
    // module of the effects voice (null: none), as switching it on does; once
    // every one is cleared, the effects settle.
    void clearEffects (VoiceBase* effectVoice, uint32_t soundEdits, double deviceRate) noexcept;

    // After a slice was rendered whole, with the effects' output of the slice
    // (sliceLength samples a side): a slice in which no voice played and that
    // output stayed below restLevel counts towards the rest.
    void afterSlice (bool voicesPlayed, const float* effectLeft, const float* effectRight,
                     uint32_t soundEdits, double deviceRate) noexcept;

private:
    void startSettling (uint32_t soundEdits, double deviceRate) noexcept;

    State state = State::sounding;
    int64_t quietSamples = 0;        // effect output below restLevel, no voice playing
    bool effectsHeardNotes = false;  // since they were last cleared (or built)
    int nextModuleToClear = 0;
    int64_t settleRemaining = 0;     // device samples
    uint32_t restEdits = 0;          // the sound's edit count when the rest began
};
