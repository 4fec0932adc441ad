#include "app/standalone/SavedSound.h"

#include "app/ZEKPresetManagerInterface.h"
#include "framework/XmlBlob.h"

namespace savedsound
{
namespace
{
constexpr const char* presetTag = "Orvane_Preset";

// JUCE's base-64 alphabet, in the order of its encoding table.
bool isBase64Character (juce::juce_wchar c)
{
    return c == '.' || c == '+' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// JUCE's decoder believes the size in front of the dot (a huge or negative
// one allocates without limit) and fills what the text lacks with zeros, so
// the text is checked first: a size in range and exactly its characters.
juce::String decode (const juce::String& text, juce::MemoryBlock& block)
{
    const auto trimmed = text.trim();
    const int dot = trimmed.indexOfChar ('.');
    if (trimmed.isEmpty())
        return "it is empty";
    if (dot <= 0 || dot > 18 || ! trimmed.substring (0, dot).containsOnly ("0123456789"))
        return "not in the stored form";

    const auto size = trimmed.substring (0, dot).getLargeIntValue();
    if (size > maxStateSize)
        return "too large";

    const auto characters = trimmed.substring (dot + 1);
    for (auto c : characters)
        if (! isBase64Character (c))
            return "not in the stored form";
    if ((juce::int64) characters.length() != (size * 8 + 5) / 6)
        return "truncated";

    if (! block.fromBase64Encoding (trimmed))
        return "not in the stored form";
    return {};
}

// The length the envelope gives its text, or -1 when it is no envelope.
juce::int64 envelopeTextLength (const juce::MemoryBlock& block)
{
    if (block.getSize() < 8)
        return -1;
    const auto* bytes = static_cast<const juce::uint8*> (block.getData());
    if (bytes[0] != 0x56 || bytes[1] != 0x43 || bytes[2] != 0x32 || bytes[3] != 0x21)
        return -1;
    return (juce::int64) bytes[4] | ((juce::int64) bytes[5] << 8) | ((juce::int64) bytes[6] << 16)
           | ((juce::int64) bytes[7] << 24);
}

const juce::XmlElement* findChild (const juce::XmlElement& parent, const char* tag)
{
    for (auto* child : parent.getChildIterator())
        if (child->getTagName().equalsIgnoreCase (tag))
            return child;
    return nullptr;
}

bool readsAsTrue (const juce::XmlElement& element, const char* attribute)
{
    const auto text = element.getStringAttribute (attribute).trimStart();
    return text.isNotEmpty() && juce::String ("1tTyY").containsChar (text[0]);
}

// The sound of a preset document: everything but its "info".
juce::String soundOf (const juce::XmlElement& preset)
{
    juce::String text;
    for (auto* child : preset.getChildIterator())
        if (! child->getTagName().equalsIgnoreCase ("info"))
            text << child->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()) << "\n";
    return text;
}

juce::String infoOf (const juce::XmlElement& preset, const char* attribute)
{
    if (auto* info = findChild (preset, "info"))
        return info->getStringAttribute (attribute);
    return {};
}

std::unique_ptr<juce::XmlElement> currentDocument (ZEKPresetManagerInterface& library)
{
    auto document = std::make_unique<juce::XmlElement> (presetTag);
    bool unsaved = false;
    if (! library.writeStateXml (*document, unsaved))
        return nullptr;
    return document;
}
} // namespace

Reading read (const juce::String& storedText)
{
    Reading reading;
    reading.refusal = decode (storedText, reading.block);
    if (reading.refusal.isNotEmpty())
        return reading;

    // Our writer puts the text, a zero byte and a padding byte in the block.
    const auto length = envelopeTextLength (reading.block);
    if (length > 0 && (juce::int64) reading.block.getSize() < 8 + length + 1)
    {
        reading.refusal = "truncated";
        return reading;
    }

    XmlBlobRefusal why = XmlBlobRefusal::none;
    reading.state = readXmlBlob (reading.block.getData(), (int) reading.block.getSize(), &why);
    if (reading.state == nullptr)
    {
        reading.refusal = describeXmlBlobRefusal (why);
        return reading;
    }

    if (! reading.state->getTagName().equalsIgnoreCase ("stateinfo"))
        reading.refusal = "not a state of this program";
    else if (auto* preset = findChild (*reading.state, presetTag); preset == nullptr)
        reading.refusal = "it holds no sound";
    else if (const auto version = infoOf (*preset, "version");
             version.isNotEmpty() && version != "1.0" && version != "2.0")
        reading.refusal = "written by a newer version (preset format \"" + version + "\")";

    if (reading.refusal.isNotEmpty())
        reading.state.reset();
    return reading;
}

Outcome restore (juce::AudioProcessor& processor, ZEKPresetManagerInterface& library, const Reading& reading)
{
    Outcome outcome;
    if (! reading.isUsable())
        return outcome;

    const auto* preset = findChild (*reading.state, presetTag);
    const bool unsaved = readsAsTrue (*reading.state, "currentprogramunsaved");

    // What the sound is compared with: the preset's own file as the library
    // loads it, or a new preset, as the library will restore the state (it
    // decides which). The library applies either the way it applies the
    // state, so an unchanged sound compares equal.
    // A file that does not load leaves no reference: the sound counts as changed.
    std::unique_ptr<juce::XmlElement> reference;
    if (const int index = library.findPresetOfState (*preset, unsaved); index >= 0)
    {
        const int loaded = library.loadPreset (index);
        if (loaded == LoadResult::loaded || loaded == LoadResult::alreadyCurrent)
            reference = currentDocument (library);
    }
    else
    {
        library.newPreset();
        reference = currentDocument (library);
    }

    processor.setStateInformation (reading.block.getData(), (int) reading.block.getSize());

    const auto restored = currentDocument (library);
    if (restored == nullptr)
        return outcome;

    outcome.applied = true;
    outcome.unsaved = library.isCurrentPresetNew();
    outcome.presetName = infoOf (*restored, "name");
    outcome.modified = reference == nullptr || soundOf (*restored) != soundOf (*reference);
    if (outcome.modified)
        library.markCurrentPresetModified();
    return outcome;
}
} // namespace savedsound
