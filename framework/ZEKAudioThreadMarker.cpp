/*
 * Counts live markers in a thread_local counter, so a thread stays marked until its outermost
 * marker is destroyed.
 */
#include "framework/ZEKAudioThreadMarker.h"

namespace
{
thread_local int markerDepth = 0;
} // namespace

ZEKAudioThreadMarker::ZEKAudioThreadMarker() noexcept { ++markerDepth; }
ZEKAudioThreadMarker::~ZEKAudioThreadMarker() noexcept { --markerDepth; }

bool ZEKAudioThreadMarker::isCurrentThreadMarked() noexcept { return markerDepth > 0; }
