#include "app/ZEK_ModelManager.h"

#include "framework/AtomicFile.h"
#include "framework/XmlBlob.h"
#include "framework/ZEKFolders.h"

#include <cstdint>
#include <cstdio>


ZEK_ModelManager::ZEK_ModelManager (const juce::File& rootFolder)
{
    // Values the interface keeps for the session only.
    setValue ("soundpanel_subpanel", "synth");
    setValue ("oscillatorpanel_envelopepanel", "filter");

    const auto root = rootFolder != juce::File() ? rootFolder : ZEKFolders::getInstance()->rootFolder;
    settingsFile = root.getChildFile ("settings.xml");

    // Saves interrupted in an earlier session left their temporary files.
    atomicfile::removeStaleTemporaries (root);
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

    // The same checks as every other document the program reads (UTF-8, no
    // DOCTYPE, bounded nesting, no instruction inside) before JUCE's parser.
    XmlBlobRefusal refusal = XmlBlobRefusal::none;
    const auto root = readXmlText (text.getData(), text.getSize(), &refusal);
    if (root == nullptr)
    {
        // Left as it is for the user to look at: this session does not write over it.
        reportRefusedFile (settingsFile, refusal);
        keepRefusedFile = true;
        return;
    }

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
    if (keepRefusedFile)
        return false;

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

    juce::MemoryOutputStream text;
    root.writeTo (text, juce::XmlElement::TextFormat());
    const auto result = atomicfile::replaceFileContent (settingsFile, text.getData(), text.getDataSize());
    const bool written = result.wasOk();

    if (! written)
        std::fprintf (stderr, "Settings: cannot write \"%s\": %s\n", settingsFile.getFullPathName().toRawUTF8(),
                      result.getErrorMessage().toRawUTF8());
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
