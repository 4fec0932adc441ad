#include "app/ZEK_ModelManager.h"

#include "framework/XmlBlob.h"
#include "framework/ZEKFolders.h"

#include <cstdint>
#include <cstdio>

namespace
{
// The settings file's text inside the stored-document envelope, so that it
// passes the same checks as every other document the program reads (UTF-8,
// no DOCTYPE, bounded nesting) before JUCE's parser sees it.
std::unique_ptr<juce::XmlElement> parseSettingsText (const juce::MemoryBlock& text)
{
    const auto length = static_cast<uint32_t> (text.getSize());
    juce::MemoryBlock envelope;
    envelope.setSize (8 + text.getSize() + 1, true);

    auto* bytes = static_cast<uint8_t*> (envelope.getData());
    const uint32_t header[2] = { 0x21324356u, length };
    for (int word = 0; word < 2; ++word)
        for (int b = 0; b < 4; ++b)
            bytes[word * 4 + b] = static_cast<uint8_t> ((header[word] >> (8 * b)) & 0xff);
    text.copyTo (bytes + 8, 0, text.getSize());

    return readXmlBlob (envelope.getData(), static_cast<int> (envelope.getSize()));
}
} // namespace

ZEK_ModelManager::ZEK_ModelManager (const juce::File& rootFolder)
{
    // Values the interface keeps for the session only.
    setValue ("soundpanel_subpanel", "synth");
    setValue ("oscillatorpanel_envelopepanel", "filter");

    const auto root = rootFolder != juce::File() ? rootFolder : ZEKFolders::getInstance()->rootFolder;
    settingsFile = root.getChildFile ("settings.xml");

    load();
}

ZEK_ModelManager::~ZEK_ModelManager()
{
    save();
}

void ZEK_ModelManager::load()
{
    if (! settingsFile.existsAsFile())
    {
        settings.setValue (tooltipKey, "1");
        settings.setValue (zoomKey, "1");
        return;
    }

    // A file that is there but cannot be used leaves the set empty.
    settings.clear();

    if (settingsFile.getSize() > maxFileSize)
    {
        std::fprintf (stderr, "Settings: \"%s\" is too large to be a settings file; not read\n",
                      settingsFile.getFullPathName().toRawUTF8());
        return;
    }

    juce::MemoryBlock text;
    if (! settingsFile.loadFileAsData (text))
        return;

    const auto root = parseSettingsText (text);
    if (root == nullptr)
        return;

    for (auto* child : root->getChildIterator())
    {
        if (! child->getTagName().equalsIgnoreCase ("VALUE"))
            continue;
        if (! child->hasAttribute ("name") || ! child->hasAttribute ("val"))
            continue;
        settings.setValue (child->getStringAttribute ("name"), child->getStringAttribute ("val"));
    }
}

bool ZEK_ModelManager::save()
{
    juce::XmlElement root ("settings");
    const auto& values = settings.getAllProperties();
    for (int i = 0; i < values.size(); ++i)
    {
        auto* value = root.createNewChildElement ("VALUE");
        value->setAttribute ("name", values.getAllKeys()[i]);
        value->setAttribute ("val", values.getAllValues()[i]);
    }

    const auto folder = settingsFile.getParentDirectory();
    if (! folder.isDirectory())
        folder.createDirectory();

    // The temporary name never looks like a settings file.
    juce::TemporaryFile temporary (settingsFile, juce::TemporaryFile::useHiddenFile);
    bool written = false;
    {
        juce::FileOutputStream stream (temporary.getFile());
        if (stream.openedOk())
        {
            root.writeTo (stream, juce::XmlElement::TextFormat());
            stream.flush();
            written = stream.getStatus().wasOk();
        }
    }

    if (written)
        written = temporary.overwriteTargetFileWithTemporary();

    if (! written)
        std::fprintf (stderr, "Settings: cannot write \"%s\"\n", settingsFile.getFullPathName().toRawUTF8());
    return written;
}

double ZEK_ModelManager::getZoomFactor() const
{
    const auto text = settings.getValue (zoomKey, {}).trim();
    if (text.isEmpty())
        return 1.0;

    const double zoom = text.getDoubleValue();
    return (zoom >= 0.25 && zoom <= 8.0) ? zoom : 1.0;
}
