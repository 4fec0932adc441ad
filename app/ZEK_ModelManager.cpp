#include "app/ZEK_ModelManager.h"

#include "framework/AtomicFile.h"
#include "framework/RealNumberText.h"
#include "framework/RegularFile.h"
#include "framework/XmlBlob.h"
#include "framework/ZEKFolders.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>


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

void ZEK_ModelManager::setMissingDefaults()
{
    if (! settings.containsKey (tooltipKey))
        settings.setValue (tooltipKey, "1");
    if (! settings.containsKey (zoomKey))
        settings.setValue (zoomKey, "1");
}

void ZEK_ModelManager::load()
{
    const juce::ScopedLock lock (settings.getLock());
    settings.clear();
    loadValues();
    setMissingDefaults();
}

void ZEK_ModelManager::loadValues()
{
    // A file that is there but cannot be used acts as a missing one; it is
    // moved aside before the next save writes a new one in its place.
    juce::MemoryBlock text;
    const auto status = regularfile::read (settingsFile, maxFileSize, text);
    if (status == regularfile::Status::missing)
        return;

    const auto path = settingsFile.getFullPathName();
    if (status != regularfile::Status::ok)
    {
        std::fprintf (stderr, "Settings: \"%s\" is not read: %s\n", path.toRawUTF8(), regularfile::describe (status));
        refusedAtLoad = atomicfile::identityOf (settingsFile);
        return;
    }

    // The same checks as every other document the program reads (UTF-8, no
    // DOCTYPE, bounded nesting, no instruction inside) before JUCE's parser.
    XmlBlobRefusal refusal = XmlBlobRefusal::none;
    const auto root = readXmlText (text.getData(), text.getSize(), &refusal);
    if (root == nullptr)
    {
        if (refusal != XmlBlobRefusal::none)
            reportRefusedFile (settingsFile, refusal);
        else
            std::fprintf (stderr, "Settings: \"%s\" is not an XML document; not read\n", path.toRawUTF8());
        refusedAtLoad = atomicfile::identityOf (settingsFile);
        return;
    }

    // Our own walk: PropertySet::restoreFromXml asserts on a tag in another case.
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
    {
        const juce::ScopedLock lock (settings.getLock());
        const auto& values = settings.getAllProperties();
        for (int i = 0; i < values.size(); ++i)
        {
            auto* value = root.createNewChildElement ("VALUE");
            value->setAttribute ("name", values.getAllKeys()[i]);
            value->setAttribute ("val", values.getAllValues()[i]);
        }
    }

    const auto folder = settingsFile.getParentDirectory();
    if (! folder.isDirectory())
        folder.createDirectory();

    // The refused file stays for the user to look at, beside the new one
    // (unless another instance has written a new file in its place since).
    if (refusedAtLoad.has_value() && atomicfile::identityOf (settingsFile) == refusedAtLoad)
    {
        const auto aside = atomicfile::moveAside (settingsFile);
        if (! aside.has_value())
        {
            std::fprintf (stderr, "Settings: \"%s\" was not read and cannot be moved aside; it is not written over\n",
                          settingsFile.getFullPathName().toRawUTF8());
            return false;
        }
        std::fprintf (stderr, "Settings: \"%s\" was not read; moved to \"%s\"\n", settingsFile.getFullPathName().toRawUTF8(),
                      aside->getFullPathName().toRawUTF8());
    }
    refusedAtLoad.reset();

    juce::MemoryOutputStream text;
    root.writeTo (text, juce::XmlElement::TextFormat());

    // Every instance saves when it goes (and the editor at each zoom step):
    // a file that already says the same is left alone.
    if (juce::MemoryBlock current; regularfile::read (settingsFile, maxFileSize, current) == regularfile::Status::ok
                                   && current.getSize() == text.getDataSize()
                                   && std::memcmp (current.getData(), text.getData(), current.getSize()) == 0)
        return true;

    // Written too large, it would be refused at the next start.
    const auto result = (juce::int64) text.getDataSize() > maxFileSize
                            ? juce::Result::fail ("the settings would be larger than a settings file is read up to")
                            : atomicfile::replaceFileContent (settingsFile, text.getData(), text.getDataSize());
    const bool written = result.wasOk();

    if (! written)
        std::fprintf (stderr, "Settings: cannot write \"%s\": %s\n", settingsFile.getFullPathName().toRawUTF8(),
                      result.getErrorMessage().toRawUTF8());
    return written;
}

float ZEK_ModelManager::getZoomFactor() const
{
    return zoomFromText (settings.getValue (zoomKey, {}));
}

void ZEK_ModelManager::setRealValue (const juce::String& key, double value)
{
    // Never through juce::var or String (double): they write "1.0" and 17 digits.
    settings.setValue (key, formatRealNumberGeneral (value));
}

float ZEK_ModelManager::zoomFromText (const juce::String& text)
{
    bool isNumber = false;
    const auto zoom = static_cast<float> (readRealNumber (text, isNumber));
    if (! std::isfinite (zoom) || zoom <= 0.0f)
        return 1.0f;
    return juce::jlimit (minimumZoom, maximumZoom, zoom);
}

int ZEK_ModelManager::editorWidthForZoom (float zoom)
{
    return static_cast<int> (static_cast<double> (zoom) * editorBaseWidth);
}

int ZEK_ModelManager::editorHeightForZoom (float zoom)
{
    return static_cast<int> (zoom * editorBaseHeight);
}
