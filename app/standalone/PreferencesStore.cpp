#include "app/standalone/PreferencesStore.h"

#include "framework/FolderListing.h"
#include "framework/RegularFile.h"
#include "framework/XmlBlob.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
const char* const fileTag = "PROPERTIES";
const char* const valueTag = "VALUE";
const char* const nameAttribute = "name";
const char* const valueAttribute = "val";

// JUCE writes its preferences as elements and attributes only; it turns a
// stored XML value back into text with its single-line writer, which crashes
// on text before an element with long attributes.
bool holdsText (const juce::XmlElement& element)
{
    for (auto* child : element.getChildIterator())
        if (child->isTextElement() ? child->getText().trim().isNotEmpty() : holdsText (*child))
            return true;
    return false;
}

std::unique_ptr<juce::XmlElement> checkedParse (const juce::String& value, const char** reason)
{
    XmlBlobRefusal refusal = XmlBlobRefusal::none;
    const auto* text = value.toRawUTF8();
    auto element = readXmlText (text, std::strlen (text), &refusal);
    if (element != nullptr && holdsText (*element))
    {
        element.reset();
        refusal = XmlBlobRefusal::notStoredDocument;
    }
    if (element == nullptr && reason != nullptr)
        *reason = describeXmlBlobRefusal (refusal);
    return element;
}

// Elements from this one down to its deepest.
int depthOf (const juce::XmlElement& element)
{
    int deepest = 0;
    for (auto* child : element.getChildIterator())
        if (! child->isTextElement())
            deepest = std::max (deepest, depthOf (*child));
    return deepest + 1;
}

// A value kept as an element sits two levels down in the file (the file's
// element, then the value's): one nested as deep as the check allows would
// make the next start refuse the whole file.
constexpr int maxValueElementDepth = maxXmlBlobDepth - 2;
} // namespace

// JUCE's PropertiesFile as a set of values only: no file of its own, never
// saved by JUCE. It knows its store, so that the window's save reaches it.
class PreferencesStore::Values final : public juce::PropertiesFile
{
public:
    Values (PreferencesStore& storeToUse, const juce::PropertiesFile::Options& options)
        : juce::PropertiesFile (juce::File(), inMemory (options)), store (storeToUse)
    {
    }

    PreferencesStore& store;

    // The values as they are now are the ones a set is undone to.
    void acceptAll() { accepted = getAllProperties(); }

protected:
    // A JUCE string keeps any bytes it is given, but JUCE's writer writes the
    // characters it decodes from them: a key or a value that is not UTF-8
    // would be read back as another text (an over-long form as the character
    // it stands for, cut at an over-long zero) or make the next start refuse
    // the whole file (a surrogate written as a character reference). The file
    // cannot hold it as it is, so setting it is undone: the key keeps what
    // it held.
    void propertyChanged() override
    {
        auto& properties = getAllProperties();
        bool undone = false;
        for (int i = properties.size(); --i >= 0;)
        {
            const auto key = properties.getAllKeys()[i];
            if (isUtf8 (key) && isUtf8 (properties.getAllValues()[i]))
                continue;

            undone = true;
            const bool held = accepted.containsKey (key);
            std::fprintf (stderr, "Orvane2: the preference \"%s\" is not set (its text is not UTF-8, which the preferences "
                                  "file cannot hold); %s\n",
                          key.toRawUTF8(), held ? "it keeps its value" : "its default is used");
            std::fflush (stderr);
            if (held)
                properties.set (key, accepted[key]);
            else
                properties.remove (i);
        }

        if (undone && properties == accepted)
            return;
        acceptAll();
        ++store.numChanges;
        juce::PropertiesFile::propertyChanged();
    }

private:
    static bool isUtf8 (const juce::String& text)
    {
        const auto* bytes = text.toRawUTF8();
        return folderlisting::isValidUtf8 (bytes, std::strlen (bytes));
    }

    juce::StringPairArray accepted;

    static juce::PropertiesFile::Options inMemory (juce::PropertiesFile::Options options)
    {
        options.doNotSave = true;
        options.millisecondsBeforeSaving = -1;
        return options;
    }
};

PreferencesStore::PreferencesStore (const juce::PropertiesFile::Options& optionsToUse)
    : options (optionsToUse), file (optionsToUse.getDefaultFile())
{
    values = std::make_unique<Values> (*this, options);
    load();
    values->acceptAll();
    values->setNeedsToBeSaved (false);
    values->addChangeListener (this);
}

PreferencesStore::~PreferencesStore()
{
    closeFiles();
}

juce::PropertiesFile* PreferencesStore::getUserSettings() noexcept
{
    return values.get();
}

bool PreferencesStore::looksLikeXml (const juce::String& value)
{
    return value.trimStart().startsWithChar ('<');
}

bool PreferencesStore::isSafeXml (const juce::String& value, const char** reason)
{
    return checkedParse (value, reason) != nullptr;
}

void PreferencesStore::load()
{
    // Saves interrupted in an earlier session (ours, or JUCE's of earlier
    // versions) left their temporary files.
    atomicfile::removeStaleTemporaries (file.getParentDirectory());

    juce::MemoryBlock text;
    const auto status = regularfile::read (file, maxFileSize, text);
    if (status == regularfile::Status::missing)
        return;

    // JUCE's own parser loops for ever on some texts, so it only ever sees
    // one that passed the checks every stored document passes.
    const char* reason = nullptr;
    std::unique_ptr<juce::XmlElement> document;
    if (status != regularfile::Status::ok)
    {
        reason = regularfile::describe (status);
    }
    else
    {
        XmlBlobRefusal refusal = XmlBlobRefusal::none;
        document = readXmlText (text.getData(), text.getSize(), &refusal);
        if (document == nullptr)
            reason = describeXmlBlobRefusal (refusal);
        else if (! document->hasTagName (fileTag) || holdsText (*document))
            reason = describeXmlBlobRefusal (XmlBlobRefusal::notStoredDocument);
    }

    const auto path = file.getFullPathName();
    if (reason != nullptr)
    {
        // Kept for the user to look at; never deleted, never written over.
        if (const auto aside = atomicfile::moveAside (file))
        {
            std::fprintf (stderr, "Orvane2: the preferences file \"%s\" is not read (%s); moved to \"%s\", starting from defaults\n",
                          path.toRawUTF8(), reason, aside->getFullPathName().toRawUTF8());
        }
        else
        {
            std::fprintf (stderr, "Orvane2: the preferences file \"%s\" is not read (%s) and cannot be moved aside; "
                                  "starting from defaults, which are not saved\n",
                          path.toRawUTF8(), reason);
            writable = false;
        }
        std::fflush (stderr);
        return;
    }

    auto& properties = values->getAllProperties();
    for (auto* element : document->getChildWithTagNameIterator (valueTag))
    {
        const auto name = element->getStringAttribute (nameAttribute);
        if (name.isEmpty())
            continue;

        const auto value = element->getFirstChildElement() != nullptr
                               ? element->getFirstChildElement()->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader())
                               : element->getStringAttribute (valueAttribute);

        // JUCE parses a value that looks like XML when it is used (the device
        // state) and every one when it saves: one it would hang on is dropped.
        const char* why = nullptr;
        if (looksLikeXml (value) && ! isSafeXml (value, &why))
        {
            std::fprintf (stderr, "Orvane2: the preference \"%s\" in \"%s\" is not read (%s); its default is used\n",
                          name.toRawUTF8(), path.toRawUTF8(), why);
            std::fflush (stderr);
            continue;
        }
        properties.set (name, value);
    }
}

juce::String PreferencesStore::toFileText (const juce::StringPairArray& properties)
{
    juce::XmlElement document (fileTag);
    for (int i = 0; i < properties.size(); ++i)
    {
        const auto& value = properties.getAllValues()[i];
        auto* element = document.createNewChildElement (valueTag);
        element->setAttribute (nameAttribute, properties.getAllKeys()[i]);

        // As JUCE keeps a value that is XML: as an element, when it passes
        // and fits in the file's depth; otherwise as text, which reads back
        // the same.
        if (looksLikeXml (value))
            if (auto child = checkedParse (value, nullptr); child != nullptr && depthOf (*child) <= maxValueElementDepth)
            {
                element->addChildElement (child.release());
                continue;
            }
        element->setAttribute (valueAttribute, value);
    }

    juce::MemoryOutputStream text;
    document.writeTo (text, {});
    return text.toUTF8();
}

bool PreferencesStore::save()
{
    if (values == nullptr)
        return true;
    if (! writable || options.doNotSave)
        return false;

    const auto folder = file.getParentDirectory();
    juce::Result result = juce::Result::ok();
    if (! folder.isDirectory())
        result = folder.createDirectory();
    if (result.wasOk())
    {
        const auto text = toFileText (values->getAllProperties());
        const auto* bytes = text.toRawUTF8();
        const auto size = std::strlen (bytes);
        // Written too large, it would be refused at the next start.
        result = (juce::int64) size > maxFileSize
                     ? juce::Result::fail ("they would be larger than a preferences file is read up to")
                     : atomicfile::replaceFileContent (file, bytes, size);
    }

    if (result.failed())
    {
        std::fprintf (stderr, "Orvane2: the preferences cannot be written to \"%s\" (%s); the file keeps what it held\n",
                      file.getFullPathName().toRawUTF8(), result.getErrorMessage().toRawUTF8());
        std::fflush (stderr);
        failedAtChange = numChanges;
        return false;
    }

    failedAtChange.reset();
    values->setNeedsToBeSaved (false);
    return true;
}

bool PreferencesStore::saveIfNeeded()
{
    if (values == nullptr || ! values->needsToBeSaved())
        return true;
    return save();
}

void PreferencesStore::closeFiles()
{
    stopTimer();
    if (values == nullptr)
        return;
    // Values whose write has just failed (and said so) would only fail again.
    if (failedAtChange != numChanges)
        saveIfNeeded();
    values->removeChangeListener (this);
    values.reset();
}

juce::File PreferencesStore::fileOf (const juce::PropertiesFile* settings)
{
    if (auto* ours = dynamic_cast<const Values*> (settings))
        return ours->store.getFile();
    return settings != nullptr ? settings->getFile() : juce::File();
}

bool PreferencesStore::saveIfNeeded (juce::PropertiesFile* settings)
{
    if (auto* ours = dynamic_cast<Values*> (settings))
        return ours->store.saveIfNeeded();
    return settings == nullptr || settings->saveIfNeeded();
}

void PreferencesStore::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (options.millisecondsBeforeSaving > 0)
        startTimer (options.millisecondsBeforeSaving);
    else if (options.millisecondsBeforeSaving == 0)
        saveIfNeeded();
}

void PreferencesStore::timerCallback()
{
    stopTimer();
    saveIfNeeded();
}
