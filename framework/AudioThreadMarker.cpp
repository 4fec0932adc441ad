/*
 * Counts live markers per thread in a thread_local, so a thread stays marked until its outermost
 * marker is destroyed.
 */
#include "framework/AudioThreadMarker.h"

namespace
{
thread_local int markerDepth = 0;
} // namespace

AudioThreadMarker::AudioThreadMarker() noexcept { ++markerDepth; }
AudioThreadMarker::~AudioThreadMarker() noexcept { --markerDepth; }

bool AudioThreadMarker::isCurrentThreadMarked() noexcept { return markerDepth > 0; }
