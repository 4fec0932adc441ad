#pragma once

// Sounds for the tests that compare whole instances: each is made from a
// preset document that holds the blank preset's sound (the blank preset
// itself, or the "Orvane_Preset" of a processor state) by switching slots,
// setting values and adding connections, as a user would in the editor.
// Header only, on juce_core alone: the plug-in host tests use it too.

#include <juce_core/juce_core.h>

#include <cstdint>
#include <initializer_list>

namespace testsounds
{
enum class Sound
{
    blank,            // the blank preset as it is
    light,            // OSC1 an analog saw through the single filter, the first envelope; nothing else on
    heavy,            // every source and stage on: four oscillators, noise, feedback, both inserts,
                      // the dual filter, five modulators, three master effects, an LFO on the cutoff
    everyOscillator   // OSC1-4: vector phase shaping, analog pulse, wavetable, analog triangle
};

inline const char* nameOf (Sound sound)
{
    switch (sound)
    {
        case Sound::blank: return "Blank";
        case Sound::light: return "Light";
        case Sound::heavy: return "Heavy";
        case Sound::everyOscillator: return "EveryOscillator";
    }
    return "Unknown";
}

namespace detail
{
inline void setSlot (juce::XmlElement& preset, const char* slot, const char* kind, bool on)
{
    if (auto* configuration = preset.getChildByName ("configuration"))
        for (auto* child : configuration->getChildWithTagNameIterator ("slot"))
            if (child->getStringAttribute ("name") == slot)
            {
                if (kind != nullptr)
                    child->setAttribute ("kind", kind);
                child->setAttribute ("state", on ? 1 : 0);
            }
}

inline void switchAllSlots (juce::XmlElement& preset, bool on)
{
    if (auto* configuration = preset.getChildByName ("configuration"))
        for (auto* child : configuration->getChildWithTagNameIterator ("slot"))
            child->setAttribute ("state", on ? 1 : 0);
}

inline void setValue (juce::XmlElement& preset, const char* module, const char* type, int number,
                      const char* parameter, double value)
{
    for (auto* child : preset.getChildWithTagNameIterator ("module"))
        if (child->getStringAttribute ("name") == module && child->getStringAttribute ("type") == type
            && child->getIntAttribute ("number") == number)
        {
            child->setAttribute ("usesubpreset", 0);
            child->setAttribute (parameter, value);
        }
}

struct End
{
    const char* module;
    const char* type;
    int number;
    int pin;
};

inline void connect (juce::XmlElement& preset, End source, End destination, int dropZone, double amount)
{
    auto* connection = preset.createNewChildElement ("connection");
    connection->setAttribute ("amount", amount);
    auto* from = connection->createNewChildElement ("source");
    from->setAttribute ("name", source.module);
    from->setAttribute ("type", source.type);
    from->setAttribute ("number", source.number);
    from->setAttribute ("pin", source.pin);
    auto* to = connection->createNewChildElement ("dest");
    to->setAttribute ("name", destination.module);
    to->setAttribute ("type", destination.type);
    to->setAttribute ("number", destination.number);
    to->setAttribute ("pin", destination.pin);
    to->setAttribute ("slot", dropZone);
}

inline End pitchOf (const char* oscillator, int number)
{
    return { oscillator, "Voice", number, 0 };
}

constexpr End keyboardCurve { "KeyboardFollow", "Voice", 1, 0 };

// Wavetable positions are stored as a fraction of the position range.
constexpr double wavetablePosition (int position)
{
    return position * 0.0001221;
}
} // namespace detail

// Turns a preset document holding the blank preset's sound into `sound`.
inline void shape (juce::XmlElement& preset, Sound sound)
{
    using namespace detail;

    switch (sound)
    {
        case Sound::blank:
            return;

        case Sound::light:
            switchAllSlots (preset, false);
            setSlot (preset, "OSC1", "AnalogOscillator", true);
            setSlot (preset, "FILTER", "SingleFilter", true);
            setSlot (preset, "MODULATION1", "AdsrEnvelope", true);
            setValue (preset, "AnalogOscillator", "Voice", 1, "WaveType", 0.25);   // sawtooth
            connect (preset, keyboardCurve, pitchOf ("AnalogOscillator", 1), 0, 1.0);
            return;

        case Sound::heavy:
            setSlot (preset, "OSC1", "WavetableOscillator", true);
            setSlot (preset, "OSC2", "AnalogOscillator", true);
            setSlot (preset, "OSC3", "VPSOscillator", true);
            setSlot (preset, "OSC4", "WavetableOscillator", true);
            setSlot (preset, "NOISE", "Noise", true);
            setSlot (preset, "FEEDBACK", "Feedback", true);
            setSlot (preset, "INSERTFX1", "MouthFilter", true);
            setSlot (preset, "FILTER", "DualFilter", true);
            setSlot (preset, "INSERTFX2", "PhaserFilter", true);
            setSlot (preset, "MODULATION1", "AdsrEnvelope", true);
            setSlot (preset, "MODULATION2", "AdsrEnvelope", true);
            setSlot (preset, "MODULATION3", "WavetableLfo", true);
            setSlot (preset, "MODULATION4", "WavetableLfo", true);
            setSlot (preset, "MODULATION5", "Sequencer", true);
            setSlot (preset, "MASTERFX1", "Reverb", true);
            setSlot (preset, "MASTERFX2", "Chorus", true);
            setSlot (preset, "MASTERFX3", "PingPongEcho", true);
            setValue (preset, "WavetableOscillator", "Voice", 1, "WaveTableIndex1", wavetablePosition (1));
            setValue (preset, "WavetableOscillator", "Voice", 1, "SyncOn", 1.0);
            setValue (preset, "WavetableOscillator", "Voice", 4, "WaveTableIndex1", wavetablePosition (12));
            setValue (preset, "AnalogOscillator", "Voice", 2, "WaveType", 0.25);
            setValue (preset, "VPSOscillator", "Voice", 3, "Vertical", 0.8);
            setValue (preset, "VPSOscillator", "Voice", 3, "Horizontal", 0.3);
            setValue (preset, "Feedback", "Voice", 1, "FeedbackLevel", 0.3);
            setValue (preset, "DualFilter", "Voice", 1, "SerialParallel", 1.0);   // parallel
            setValue (preset, "Noise", "ProgramVoice", 1, "FilterFreq", 0.6);
            for (const char* level : { "Ch1Level", "Ch2Level", "Ch3Level", "Ch4Level", "Ch5Level", "Ch6Level" })
                setValue (preset, "Mixer", "Voice", 1, level, 0.5);
            connect (preset, keyboardCurve, pitchOf ("WavetableOscillator", 1), 0, 1.0);
            connect (preset, keyboardCurve, pitchOf ("VPSOscillator", 3), 0, 1.0);
            connect (preset, keyboardCurve, pitchOf ("WavetableOscillator", 4), 0, 1.0);
            connect (preset, { "WavetableLfo", "ProgramVoice", 3, 0 }, { "DualFilter", "Voice", 1, 1 }, 0, 0.5);
            connect (preset, { "AdsrEnvelope", "Voice", 2, 0 }, { "MouthFilter", "Voice", 1, 1 }, 0, 0.4);
            return;

        case Sound::everyOscillator:
            setSlot (preset, "OSC1", "VPSOscillator", true);
            setSlot (preset, "OSC2", "AnalogOscillator", true);
            setSlot (preset, "OSC3", "WavetableOscillator", true);
            setSlot (preset, "OSC4", "AnalogOscillator", true);
            setValue (preset, "VPSOscillator", "Voice", 1, "Vertical", 0.7);
            setValue (preset, "VPSOscillator", "Voice", 1, "Horizontal", 0.2);
            setValue (preset, "AnalogOscillator", "Voice", 2, "WaveType", 0.5);    // pulse
            setValue (preset, "AnalogOscillator", "Voice", 2, "PulseWidth", 0.3);
            setValue (preset, "WavetableOscillator", "Voice", 3, "WaveTableIndex1", wavetablePosition (5));
            setValue (preset, "WavetableOscillator", "Voice", 3, "WaveTableIndex2", wavetablePosition (9));
            setValue (preset, "AnalogOscillator", "Voice", 4, "WaveType", 1.0);    // triangle
            setValue (preset, "AnalogOscillator", "Voice", 4, "SubOn", 1.0);
            connect (preset, keyboardCurve, pitchOf ("WavetableOscillator", 3), 0, 1.0);
            return;
    }
}

// A library file for a sound: its "info" with a name and a UID of its own.
inline void nameAsLibraryPreset (juce::XmlElement& preset, const juce::String& name)
{
    auto* info = preset.getChildByName ("info");
    if (info == nullptr)
        info = preset.createNewChildElement ("info");
    info->setAttribute ("name", name);
    info->setAttribute ("UID", juce::String::toHexString (name.hashCode64()).paddedLeft ('0', 16)
                                   + juce::String::toHexString (("sound " + name).hashCode64()).paddedLeft ('0', 16));
    info->setAttribute ("version", "2.0");
}

// The stored form of a document: magic, length and the text on one line,
// then a zero.
inline juce::MemoryBlock storedForm (const juce::XmlElement& document)
{
    const auto text = document.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    const auto length = text.getNumBytesAsUTF8();
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt (static_cast<int> (length));
    out.write (text.toRawUTF8(), length);
    out.writeByte (0);
    return out.getMemoryBlock();
}
} // namespace testsounds
