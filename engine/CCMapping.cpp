/*
 * Turns CC mapping entries into an XML document and back, and reads and writes that document as a
 * file. createDocument names each parameter by its program type, module kind, instance and
 * parameter name, found through the catalogue. readDocument resolves those names back into global
 * parameter indexes and drops any map that fails to resolve or whose controller is outside 0..127.
 * readFile returns no entries for a missing, unreadable or malformed file, and for a refused one
 * it records the file's identity. writeFile uses that identity to move the refused file aside
 * rather than write over it, then replaces the content through atomicfile.
 */
#include "engine/CCMapping.h"

#include "framework/AtomicFile.h"
#include "framework/ModuleIdTable.h"
#include "framework/ModuleNames.h"
#include "framework/ModuleParameterNames.h"
#include "framework/ParameterInfoBase.h"
#include "framework/ParameterLayout.h"
#include "framework/RealNumberText.h"
#include "framework/RegularFile.h"
#include "framework/XmlBlob.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
void reportWriteFailure (const juce::File& file, const juce::String& reason)
{
    std::fprintf (stderr, "CCMapping: cannot write \"%s\": %s\n",
                  file.getFullPathName().toRawUTF8(), reason.toRawUTF8());
}

// The attribute of exactly this name (JUCE matches attribute names exactly
// too, but this keeps the rule in one place), or null when absent.
const juce::String* findAttribute (const juce::XmlElement& element, const char* name)
{
    // The returned pointer points into the element and is valid only while the element lives.
    for (int i = 0; i < element.getNumAttributes(); ++i)
        if (element.getAttributeName (i) == name)
            return &element.getAttributeValue (i);
    return nullptr;
}

// The leading decimal integer of a text (spaces, an optional sign, digits),
// limited to the int range; `fallback` when the text has no digits.
int leadingInteger (const juce::String* text, int fallback)
{
    // " -12abc" gives -12; "abc" or a bare sign gives the fallback.
    if (text == nullptr)
        return fallback;

    auto p = text->getCharPointer();
    while (p.isWhitespace())
        ++p;

    bool negative = false;
    if (*p == '-' || *p == '+')
    {
        negative = (*p == '-');
        ++p;
    }

    if (! p.isDigit())
        return fallback;

    long long value = 0;
    for (; p.isDigit(); ++p)
        value = std::min<long long> (value * 10 + (*p - '0'), 1LL << 32);

    if (negative)
        value = -value;
    return static_cast<int> (juce::jlimit<long long> (std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), value));
}

// A mapping bound: a finite number limited to 0..1, else `fallback`.
float boundValue (const juce::String* text, float fallback)
{
    if (text == nullptr)
        return fallback;

    bool isNumber = false;
    const double value = readRealNumber (*text, isNumber);
    if (! isNumber || ! std::isfinite (value))
        return fallback;

    // "1.5" stores as 1, while text that is not a number, or is infinite, gives the fallback.
    return limitStoredReal (static_cast<float> (value), 0.0f, 1.0f);
}

int programTypeFromText (const juce::String* text)
{
    if (text != nullptr)
        for (int type = ProgramType::Voice; type <= ProgramType::ProgramEffect; ++type)
            if (*text == ProgramTypeNames.text (type))
                return type;
    // A missing or unknown type name counts as Synthesizer.
    return ProgramType::Synthesizer;
}
} // namespace

namespace CCMappingFile
{
std::unique_ptr<juce::XmlElement> createDocument (const std::vector<CCMappingEntry>& entries,
                                                  const ParameterInfoBaseInterface& catalogue)
{
    auto root = std::make_unique<juce::XmlElement> (rootTag);

    for (const auto& entry : entries)
    {
        ParameterInfo info;
        // Skips an entry the catalogue does not know, or one whose module id is not valid, so no
        // map is written for it.
        if (catalogue.getParameterInfo (entry.parameter, &info) != 0 || ! isValidModuleId (info.moduleId))
            continue;

        const int moduleType = getModuleTypeOfModuleId (info.moduleId);

        auto* map = root->createNewChildElement (mapTag);
        map->setAttribute ("type", ProgramTypeNames[getProgramTypeOfModuleId (info.moduleId)]);
        map->setAttribute ("kind", ModuleTypeNames[moduleType]);
        map->setAttribute ("instance", juce::String (getInstanceOfModuleId (info.moduleId)));
        map->setAttribute ("param", getModuleParameterName (moduleType, info.indexInModule));
        map->setAttribute ("cc", juce::String (entry.controller));
        map->setAttribute ("min", formatRealNumber (static_cast<double> (entry.min)));
        map->setAttribute ("max", formatRealNumber (static_cast<double> (entry.max)));
    }

    return root;
}

std::vector<CCMappingEntry> readDocument (const juce::XmlElement& root)
{
    std::vector<CCMappingEntry> entries;
    // The root and map tags are compared ignoring case; any other root gives no entries.
    if (! root.getTagName().equalsIgnoreCase (rootTag))
        return entries;

    for (auto* map = root.getFirstChildElement(); map != nullptr; map = map->getNextElement())
    {
        if (! map->getTagName().equalsIgnoreCase (mapTag))
            continue;

        const int programType = programTypeFromText (findAttribute (*map, "type"));
        const auto* kind = findAttribute (*map, "kind");
        const int moduleType = kind != nullptr ? getModuleTypeFromName (*kind) : -1;
        const int instance = leadingInteger (findAttribute (*map, "instance"), -1);
        const auto* param = findAttribute (*map, "param");
        const int controller = leadingInteger (findAttribute (*map, "cc"), -1);

        const int parameter = getGlobalParameterIndex (programType, moduleType, instance,
                                                       param != nullptr ? *param : juce::String ("error"));
        // Drops any map that does not resolve to a parameter or whose controller is missing or
        // outside 0..127.
        if (parameter < 0 || parameter >= numParameters || controller < 0 || controller > 127)
            continue;

        CCMappingEntry entry;
        entry.min = boundValue (findAttribute (*map, "min"), 0.0f);
        entry.max = boundValue (findAttribute (*map, "max"), 1.0f);
        entry.parameter = parameter;
        // Every entry read from a file gets scope 0.
        entry.scope = 0;
        entry.controller = controller;
        entries.push_back (entry);
    }

    return entries;
}

std::vector<CCMappingEntry> readFile (const juce::File& file, std::optional<atomicfile::FileIdentity>* refused)
{
    if (refused != nullptr)
        refused->reset();

    juce::MemoryBlock data;
    const auto status = regularfile::read (file, maxFileSize, data);
    // A missing file is not a refusal, so no identity is recorded.
    if (status == regularfile::Status::missing)
        return {};

    if (status != regularfile::Status::ok)
    {
        std::fprintf (stderr, "CCMapping: \"%s\" is not read: %s\n", file.getFullPathName().toRawUTF8(),
                      status == regularfile::Status::tooLarge
                          ? ("larger than " + juce::String (maxFileSize) + " bytes").toRawUTF8()
                          : regularfile::describe (status));
        if (refused != nullptr)
            *refused = atomicfile::identityOf (file);
        return {};
    }

    XmlBlobRefusal refusal = XmlBlobRefusal::none;
    auto document = readXmlBlob (data.getData(), static_cast<int> (data.getSize()), &refusal);
    if (document == nullptr)
    {
        reportRefusedFile (file, refusal);
        if (refused != nullptr)
            *refused = atomicfile::identityOf (file);
        return {};
    }

    return readDocument (*document);
}

bool writeFile (const juce::File& file, const juce::MemoryBlock& data, std::optional<atomicfile::FileIdentity>* refused)
{
    // Every instance would refuse to read it: the old file stays instead.
    if ((juce::int64) data.getSize() > maxFileSize)
    {
        reportWriteFailure (file, "the mappings would take " + juce::String ((juce::int64) data.getSize())
                                      + " bytes, more than the " + juce::String (maxFileSize) + " a mapping file is read up to");
        return false;
    }

    const auto folder = file.getParentDirectory();
    // Creates the folder when it is absent, and fails if it still is not a directory afterwards.
    if (! folder.isDirectory())
    {
        const auto created = folder.createDirectory();
        if (created.failed() || ! folder.isDirectory())
        {
            reportWriteFailure (file, created.failed() ? created.getErrorMessage() : juce::String ("the folder cannot be created"));
            return false;
        }
    }

    // A file that was refused at load is kept beside, never written over
    // (unless another instance has written a new one in its place since).
    if (refused != nullptr && refused->has_value())
    {
        // A different identity means the refused file was already replaced, so it is simply
        // written over.
        if (atomicfile::identityOf (file) == *refused)
        {
            const auto aside = atomicfile::moveAside (file);
            if (! aside.has_value())
            {
                reportWriteFailure (file, "it was not read and cannot be moved aside, so it is not written over");
                return false;
            }
            std::fprintf (stderr, "CCMapping: \"%s\" was not read; moved to \"%s\"\n", file.getFullPathName().toRawUTF8(),
                          aside->getFullPathName().toRawUTF8());
        }
        // Cleared, so later writes do not try to move the file aside again.
        refused->reset();
    }

    // The content is replaced through atomicfile; a failure is reported and returns false.
    const auto written = atomicfile::replaceFileContent (file, data.getData(), data.getSize());
    if (written.failed())
    {
        reportWriteFailure (file, written.getErrorMessage());
        return false;
    }

    return true;
}
} // namespace CCMappingFile
