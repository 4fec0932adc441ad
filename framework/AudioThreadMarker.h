#pragma once

// Marks the current thread as a real-time thread for the life of the object.
// The audio callback creates one on its stack; while it exists, queued sends
// from this thread go through the preallocated lock-free route instead of
// JUCE's message queue (which locks and allocates). Markers nest.
class AudioThreadMarker
{
public:
    AudioThreadMarker() noexcept;
    ~AudioThreadMarker() noexcept;

    static bool isCurrentThreadMarked() noexcept;

    AudioThreadMarker (const AudioThreadMarker&) = delete;
    AudioThreadMarker& operator= (const AudioThreadMarker&) = delete;
};
