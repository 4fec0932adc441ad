/*
 * Builds a preset document from the live engine state and writes it to disk. buildPresetXml first
 * requires every slot to have a valid current alternative with a module. It then adds info,
 * configuration slots, one module element per module config across the four program types, the
 * connections and the CC maps, all into a scratch element whose children move into the target only
 * on success. writeRecordTo wraps it and sets fileProblem to a readable reason, while
 * writePresetDocument serialises the document, refuses an oversized result and writes the file
 * atomically. Writing a module's values also sets any non-finite value in its live config to 0.
 */
#include "app/ZEKAudioProcessorInterface.h"
#include "engine/OrvaneSynthesizer.h"
#include "engine/SynthesizerSound.h"
#include "framework/ModuleConfig.h"
#include "framework/ModuleIdTable.h"
#include "framework/ModuleIds.h"
#include "framework/ModuleIdentifier.h"
#include "framework/ModuleParameterNames.h"
#include "framework/ParameterInfoBase.h"
#include "framework/ParameterManagerBaseInterface.h"
#include "framework/RealNumberText.h"
#include "framework/XmlBlob.h"
#include "presets/OrvanePresetManager.h"
#include "presets/PresetDocument.h"
#include "presets/PresetFiles.h"

#include <cmath>

namespace presetdocument
{
void appendParameterAttributes (juce::XmlElement& element, ModuleConfig& config, int moduleType)
{
    float* values = nullptr;
    int32_t count = 0;
    // Supplies a pointer and a count; a null pointer ends the loop before the first value.
    config.getNormalisedValues (&values, &count);

    for (int i = 0; i < count && values != nullptr; ++i)
    {
        const char* name = getModuleParameterNameText (moduleType, i);
        // A parameter whose name text is empty is skipped, so it never appears in the document.
        if (*name == 0)
            continue;

        // Read and repaired through the atomic accessors: the render may be
        // reading the same value.
        float value = config.getNormalisedValue (i);
        if (! std::isfinite (value))
        {
            value = 0.0f;
            config.setNormalisedValue (i, value);
        }

        element.setAttribute (name, formatRealNumber ((double) value));
    }
}
} // namespace presetdocument

namespace
{
constexpr int notWrittenModuleId = ModuleId::unsavedConfiguration;   // the test-tone switch is never stored
constexpr int programKeyboardFollowId = ModuleId::programKeyboardFollow;

// Writes the name, type and number attributes from which moduleIdOf in the reader rebuilds the
// module id.
void setModuleNames (juce::XmlElement& element, int moduleId)
{
    const auto& row = ModuleIdTable[moduleId];
    element.setAttribute ("name", ModuleTypeNames[row.moduleType]);
    element.setAttribute ("type", ProgramTypeNames[row.programType]);
    element.setAttribute ("number", row.instance);
}
} // namespace

bool OrvanePresetManager::buildPresetXml (const ZEKPresetEntry& record, juce::XmlElement& element)
{
    auto* engine = getEngine();
    auto* sound = engine != nullptr ? engine->getCurrentSound() : nullptr;
    if (sound == nullptr)
        return false;

    // Every slot is checked before anything is built, so a single incomplete slot makes the whole
    // build return false.
    for (int slot = ModuleSlotId::first; slot <= ModuleSlotId::last; ++slot)
        if (auto* model = getSlotModel (slot); model == nullptr || ! model->isValidAlternative (model->currentAlternative)
                                               || model->alternatives[model->currentAlternative]->module == nullptr)
            return false;

    // Built aside and moved in whole, so a failure leaves the element untouched.
    juce::XmlElement document (element.getTagName());

    auto* info = document.createNewChildElement ("info");
    info->setAttribute ("name", record.name);
    info->setAttribute ("UID", record.uid.toString());
    info->setAttribute ("version", record.version);
    info->setAttribute ("Author", record.author);
    info->setAttribute ("Note", record.note);
    for (const auto& tag : record.tags)
        info->createNewChildElement ("characteristics")->setAttribute ("filter", tag);

    auto* configuration = document.createNewChildElement ("configuration");
    for (const auto& documentSlot : documentSlots)
    {
        const auto* model = getSlotModel (documentSlot.slot);
        juce::String kind;
        // Slots 5 and 6 always store fixed kind names, whatever their current alternative is.
        if (documentSlot.slot == 5)
            kind = "Noise";
        else if (documentSlot.slot == 6)
            kind = "Feedback";
        else
            kind = ModuleTypeNames[model->alternatives[model->currentAlternative]->module->moduleType];

        auto* slot = configuration->createNewChildElement ("slot");
        slot->setAttribute ("name", documentSlot.name);
        slot->setAttribute ("kind", kind);
        // Written as 1 or 0, which the reader reads back with getBoolAttribute.
        slot->setAttribute ("state", model->isOn ? 1 : 0);
    }

    // Program types 0 to 3. Synthesizer modules always store values. Other modules store a
    // snapshot name if their alternative uses one, or values if they have an alternative or are
    // the program keyboard follow; otherwise the element holds only its names.
    for (int programType = 0; programType < 4; ++programType)
    {
        for (int i = 0; i < sound->getNumModuleConfigs (programType); ++i)
        {
            auto* config = sound->getModuleConfig (i, programType);
            auto* identifier = config != nullptr ? config->getIdentifier() : nullptr;
            // One config without a valid identifier fails the whole build.
            if (identifier == nullptr || ! isValidModuleId (identifier->moduleId))
                return false;

            const int moduleId = identifier->moduleId;
            if (moduleId == notWrittenModuleId)
                continue;

            const int moduleType = ModuleIdTable[moduleId].moduleType;
            auto* module = document.createNewChildElement ("module");
            setModuleNames (*module, moduleId);

            if (programType == ProgramType::Synthesizer)
            {
                presetdocument::appendParameterAttributes (*module, *config, moduleType);
            }
            else if (const auto* alternative = findAlternative (moduleId); alternative != nullptr && alternative->usesSnapshot)
            {
                module->setAttribute ("usesubpreset", 1);
                module->setAttribute ("subpresetname", alternative->snapshotName);
            }
            else if (alternative != nullptr || moduleId == programKeyboardFollowId)
            {
                module->setAttribute ("usesubpreset", 0);
                presetdocument::appendParameterAttributes (*module, *config, moduleType);
            }
        }
    }

    for (const auto* record : engine->getConnectionRecords())
    {
        // The requested source is preferred, and the pin below is taken from the same choice, so a
        // source and its pin always belong together.
        auto* source = record->requestedSourceIdentifier != nullptr ? record->requestedSourceIdentifier
                                                                    : record->sourceIdentifier;
        auto* destination = record->destinationIdentifier;
        if (source == nullptr || destination == nullptr
            || ! isValidModuleId (source->moduleId) || ! isValidModuleId (destination->moduleId))
            continue;

        auto* connection = document.createNewChildElement ("connection");
        connection->setAttribute ("amount", formatRealNumber ((double) record->amount));

        auto* sourceElement = connection->createNewChildElement ("source");
        setModuleNames (*sourceElement, source->moduleId);
        sourceElement->setAttribute ("pin", record->requestedSourceIdentifier != nullptr ? record->requestedSourceOutput
                                                                                         : record->sourceOutput);

        auto* destElement = connection->createNewChildElement ("dest");
        setModuleNames (*destElement, destination->moduleId);
        destElement->setAttribute ("pin", record->destinationInput);
        destElement->setAttribute ("slot", record->slot);
    }

    appendMapElements (record, document);

    // Each child is detached without being deleted and appended after any children the element
    // already has; the element's own attributes are not touched.
    while (auto* child = document.getFirstChildElement())
    {
        document.removeChildElement (child, false);
        element.addChildElement (child);
    }
    return true;
}

void OrvanePresetManager::appendMapElements (const ZEKPresetEntry& record, juce::XmlElement& document)
{
    // Without a processor, no map elements are written.
    if (processor == nullptr)
        return;

    for (const auto& mapping : record.ccMappings)
    {
        ParameterInfo parameter;
        bool found = false;
        // The processor's info table is tried first, where a return of 0 means found; the
        // parameter manager is used only when there is no table.
        if (auto* table = processor->getParameterInfo())
            found = table->getParameterInfo (mapping.parameter, &parameter) == 0;
        else if (auto* store = processor->getParameterManager())
            if (auto* stored = store->getParameterInfo (mapping.parameter))
                parameter = *stored, found = true;

        // Mappings whose parameter is unknown or has no valid module id are left out silently.
        if (! found || ! isValidModuleId (parameter.moduleId))
            continue;

        const auto& row = ModuleIdTable[parameter.moduleId];
        auto* map = document.createNewChildElement ("map");
        map->setAttribute ("type", ProgramTypeNames[row.programType]);
        map->setAttribute ("kind", ModuleTypeNames[row.moduleType]);
        map->setAttribute ("instance", row.instance);
        map->setAttribute ("param", getModuleParameterName (row.moduleType, parameter.indexInModule));
        map->setAttribute ("cc", mapping.controller);
        map->setAttribute ("min", formatRealNumber ((double) mapping.min));
        map->setAttribute ("max", formatRealNumber ((double) mapping.max));
    }
}

std::optional<juce::File> OrvanePresetManager::getPresetFile (const ZEKPresetEntry& record) const
{
    // The bank and the record name must both pass childFile, or there is no file.
    const auto bank = presetfiles::childFile (presetsFolder, record.bank);
    if (! bank.has_value())
        return std::nullopt;
    return presetfiles::childFile (*bank, record.name, presetdocument::presetExtension);
}

bool OrvanePresetManager::writePresetFile (const ZEKPresetEntry& record)
{
    const auto file = getPresetFile (record);
    return file.has_value() && writePresetFileTo (record, *file);
}

bool OrvanePresetManager::writePresetFileTo (const ZEKPresetEntry& record, const juce::File& file)
{
    return writeRecordTo (record, file) == PresetWrite::written;
}

OrvanePresetManager::PresetWrite OrvanePresetManager::writeRecordTo (const ZEKPresetEntry& record, const juce::File& file)
{
    // Cleared first so that a message from an earlier call never outlives a successful write.
    fileProblem = {};
    juce::XmlElement document (presetdocument::presetRootTag);
    if (! buildPresetXml (record, document))
    {
        fileProblem = "the preset could not be written out";
        return PresetWrite::notWritten;
    }
    int error = 0;
    const auto written = writePresetDocument (document, file, &error);
    // Oversize gets its own message; any other failure is described from the system error and the
    // bank name.
    if (written == PresetWrite::tooLarge)
        fileProblem = "the preset would be too large";
    else if (written != PresetWrite::written)
        fileProblem = presetfiles::describeFailure (error, record.bank);
    return written;
}

OrvanePresetManager::PresetWrite OrvanePresetManager::writePresetDocument (juce::XmlElement& document, const juce::File& file,
                                                                           int* systemError)
{
    // Text nodes are removed before the document is serialised.
    removeTextNodes (document);
    juce::MemoryBlock block;
    writeXmlBlob (document, block);

    // What the scan would skip is never written: the old file stays instead.
    if ((juce::int64) block.getSize() > maxPresetFileSize)
    {
        printDiagnostic ("the preset is too large to save: \"" + file.getFullPathName() + "\" would hold "
                         + juce::String ((juce::int64) block.getSize()) + " bytes, the library reads at most "
                         + juce::String (maxPresetFileSize));
        return PresetWrite::tooLarge;
    }

    return presetfiles::writeFileAtomically (file, block, systemError) ? PresetWrite::written : PresetWrite::notWritten;
}

bool OrvanePresetManager::writeStateXml (juce::XmlElement& element, bool& unsaved)
{
    // unsaved is only set when the build succeeds.
    if (currentPreset == nullptr || ! buildPresetXml (*currentPreset, element))
        return false;

    unsaved = currentIsNew;
    return true;
}
