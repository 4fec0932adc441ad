#pragma once

// Marks the current thread as a real-time thread for the life of the object.
// The audio callback creates one on its stack; while it exists, queued sends
// from this thread go through the preallocated lock-free route instead of
// JUCE's message queue (which locks and allocates). Markers nest.
class ZEKAudioThreadMarker
{
public:
    ZEKAudioThreadMarker() noexcept;
    ~ZEKAudioThreadMarker() noexcept;

    static bool isCurrentThreadMarked() noexcept;

    ZEKAudioThreadMarker (const ZEKAudioThreadMarker&) = delete;
    ZEKAudioThreadMarker& operator= (const ZEKAudioThreadMarker&) = delete;
};
