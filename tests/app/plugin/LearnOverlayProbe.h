#pragma once

// The MIDI-learn overlay of a hosted plug-in's editor, read back from the
// screen: the editor opens in a host window, "midi learn" is clicked, and
// the filter frequency knob's overlay is looked at for the "CC74" and the
// "x" it draws in black over its yellow when a controller is mapped. The
// mapping comes from one of the ways an instance gets one.

#include <juce_audio_processors/juce_audio_processors.h>

#include <ostream>
#include <vector>

namespace learnoverlay
{
enum class Source
{
    learnedNow,      // learned in the open editor
    globalFile,      // the shared mapping file, read when the instance starts
    presetAtStart,   // the library preset the instance starts from
};

struct Case
{
    const char* name;
    Source source;
};

const std::vector<Case>& cases();

inline void PrintTo (const Case& c, std::ostream* os)
{
    *os << c.name;
}

// What `source` needs before an instance starts (the mapping file, the
// library preset), in the process's data folder; removed again with the object.
class Setting
{
public:
    explicit Setting (Source source);
    ~Setting();

    bool isReady() const noexcept { return ok; }

    Setting (const Setting&) = delete;
    Setting& operator= (const Setting&) = delete;

private:
    std::vector<juce::File> written;
    bool ok = true;
};

// Opens the plug-in's editor in a window of the host, switches learn mode on
// and, for Source::learnedNow, arms the knob's overlay and sends CC 74
// through a block; then expects the controller on the knob's overlay.
// ORVANE_EDITOR_SHOT names a PNG of the last look.
void expectControllerShown (juce::AudioPluginInstance& plugin, Source source);
} // namespace learnoverlay
