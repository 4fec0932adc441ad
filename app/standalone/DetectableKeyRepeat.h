#pragma once

// X repeats a held key as release-press pairs. JUCE only merges a pair whose
// press is already queued, so on a busy machine a held note key reads as
// released and pressed again, and the note restarts. Asking the server for
// detectable repeat sends presses only while a key is held.
namespace keyrepeat
{
// True when the server took the request; false without a display or XKB.
bool makeDetectable();
bool isDetectable();
} // namespace keyrepeat
