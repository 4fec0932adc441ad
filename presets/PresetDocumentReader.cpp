/*
 * Reads a preset document in two passes. First the check functions walk the root's children and
 * turn each configuration slot, module and connection into an Action in a Plan, counting what they
 * drop or clamp; nothing in the synthesizer changes during this pass. Then applyPresetXml replays
 * the plan: every value and snapshot action first, then slot switches and connections, each group
 * in document order. The Plan's drop-zone set is seeded from the engine's existing connections and
 * grows with each accepted connection, so no destination input and drop zone can be claimed twice.
 */
#include "app/ZEKAudioProcessorInterface.h"
#include "engine/OrvaneSynthesizer.h"
#include "framework/ModuleIdTable.h"
#include "framework/ModuleIds.h"
#include "framework/ModuleIdentifier.h"
#include "framework/RealNumberText.h"
#include "presets/ModuleParameterApplier.h"
#include "presets/OrvanePresetManager.h"
#include "presets/PresetDocument.h"

#include <cmath>
#include <limits>
#include <set>
#include <tuple>
#include <vector>

// One checked step of a document, applied after the whole document was read.
struct OrvanePresetManager::Action
{
    // Selects which group of fields below an action uses.
    enum class Kind
    {
        slot,
        snapshot,
        values,
        connection
    };

    Kind kind = Kind::slot;

    // slot
    int slot = 0;
    // Set from findAlternativeOfType, so it stays negative when the slot has no alternative of the
    // named kind.
    int alternative = -1;   // -1: keep the slot's alternative
    bool on = false;

    // snapshot and values
    ModuleAlternative* target = nullptr;
    int snapshotIndex = 0;
    // Points into the root passed to applyPresetXml and is only valid during that call.
    const juce::XmlElement* element = nullptr;
    juce::String programTypeName;
    int moduleType = 0;
    int instance = 0;

    // connection
    int sourceId = 0;
    int sourcePin = 0;
    int destinationId = 0;
    int destinationPin = 0;
    int dropZone = 0;
    float amount = 0.0f;
};

struct OrvanePresetManager::Plan
{
    std::vector<Action> actions;
    // Destination module id, destination input and drop zone of every connection that exists or
    // has been accepted so far.
    std::set<std::tuple<int, int, int>> dropZones;   // destination, input, slot
    // Counts of elements skipped and of values changed to fit; both are reported in the
    // PresetApplyResult.
    int dropped = 0;
    int clamped = 0;
};

namespace
{
// "Voice" 0, "ProgramVoice" 1, "ProgramEffect" 2, any other text 3.
int programTypeOfText (const juce::String& text)
{
    // getProgramTypeFromName gives a negative value for unknown text.
    const int type = getProgramTypeFromName (text);
    return type >= 0 ? type : ProgramType::Synthesizer;
}

int moduleIdOf (const juce::XmlElement& element)
{
    // Instances are numbered 1 to 5, so a number of 0 or 6 gives -1 and the element names no
    // module.
    const auto number = presetvalues::readInteger (element.getStringAttribute ("number"));
    if (number < 1 || number > 5)
        return -1;

    return getModuleInstanceId (programTypeOfText (element.getStringAttribute ("type")),
                                getModuleTypeFromName (element.getStringAttribute ("name", "error")),
                                (int) number);
}

// Source outputs a preset may name; any other becomes 0.
int limitSourcePin (int moduleType, int pin)
{
    // Pins this returns unchanged are still checked against the module's numOutputs in
    // checkConnection. For example, pin 2 of KeyboardFollow becomes 0, and the change is counted
    // as clamped.
    switch (moduleType)
    {
        case ModuleType::KeyboardFollow:
            return (pin == 0 || pin == 1 || pin == 3) ? pin : 0;

        case ModuleType::AdsrEnvelope:
        case ModuleType::WavetableOscillator:
        case ModuleType::AnalogOscillator:
        case ModuleType::Noise:
        case ModuleType::Sequencer:
        case ModuleType::WavetableLfo:
            return 0;

        default:
            return pin;
    }
}

constexpr int testToneModuleId = ModuleId::unsavedConfiguration;

// Saturates rather than truncates, so a pin of 5000000000 becomes the largest int and fails the
// later range checks instead of wrapping to a small, valid-looking pin.
int toInt (juce::int64 value)
{
    return (int) juce::jlimit<juce::int64> (std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), value);
}
} // namespace

// Once one slot is unknown, every later slot of the same configuration is dropped as well. For
// example, with slots A, X and B where X is unknown, A is kept and both X and B are dropped.
void OrvanePresetManager::checkConfiguration (const juce::XmlElement& configuration, Plan& plan) const
{
    bool ended = false;

    for (auto* child : configuration.getChildIterator())
    {
        if (! presetdocument::hasTag (*child, "slot"))
            continue;

        if (ended)
        {
            ++plan.dropped;
            continue;
        }

        const int slot = getDocumentSlotId (child->getStringAttribute ("name"));
        const auto* model = getSlotModel (slot);
        if (slot < 0 || model == nullptr)
        {
            // An unknown slot ends its configuration.
            ended = true;
            ++plan.dropped;
            continue;
        }

        Action action;
        action.kind = Action::Kind::slot;
        action.slot = slot;
        action.alternative = model->findAlternativeOfType (getModuleTypeFromName (child->getStringAttribute ("kind")));
        action.on = child->getBoolAttribute ("state", false);

        // The action is kept even though it counts as dropped: the slot's on state is still
        // applied, and its current alternative is left as it is.
        if (action.alternative < 0)
            ++plan.dropped;

        plan.actions.push_back (action);
    }
}

void OrvanePresetManager::checkModule (const juce::XmlElement& module, Plan& plan) const
{
    const int moduleId = moduleIdOf (module);
    // A valid id can still have no alternative; values actions accept a null target, but snapshot
    // actions do not.
    auto* alternative = moduleId >= 0 ? findAlternative (moduleId) : nullptr;

    if (module.getBoolAttribute ("usesubpreset", false))
    {
        const auto name = module.getStringAttribute ("subpresetname", "error");
        int index = -1;
        if (alternative != nullptr && alternative->module != nullptr)
        {
            const auto& list = snapshotLists[alternative->module->moduleType];
            // The search runs from the end, so if several snapshots share the name, the one with
            // the highest index is used.
            for (int i = list.size(); --i >= 0;)
                if (list.getUnchecked (i)->name == name)
                {
                    index = i;
                    break;
                }
        }

        if (index < 0)
        {
            ++plan.dropped;
            return;
        }

        Action action;
        action.kind = Action::Kind::snapshot;
        action.target = alternative;
        action.snapshotIndex = index;
        plan.actions.push_back (action);
        return;
    }

    // The test-tone switch is never stored: a document may not turn it on.
    const auto programTypeName = module.getStringAttribute ("type");
    // Unlike moduleIdOf, which treats unknown program-type text as Synthesizer, a values action
    // needs type text that getProgramTypeFromName recognises.
    if (moduleId < 0 || moduleId == testToneModuleId || getProgramTypeFromName (programTypeName) < 0)
    {
        ++plan.dropped;
        return;
    }

    Action action;
    action.kind = Action::Kind::values;
    action.target = alternative;
    action.element = &module;
    action.programTypeName = programTypeName;
    action.moduleType = ModuleIdTable[moduleId].moduleType;
    action.instance = ModuleIdTable[moduleId].instance;
    plan.actions.push_back (action);
}

void OrvanePresetManager::checkConnection (const juce::XmlElement& connection, Plan& plan) const
{
    const juce::XmlElement* source = nullptr;
    const juce::XmlElement* dest = nullptr;
    // If several source or dest children are present, the last of each is used.
    for (auto* child : connection.getChildIterator())
    {
        if (presetdocument::hasTag (*child, "source"))
            source = child;
        else if (presetdocument::hasTag (*child, "dest"))
            dest = child;
    }

    auto* engine = getEngine();
    if (source == nullptr || dest == nullptr || engine == nullptr)
    {
        ++plan.dropped;
        return;
    }

    const int sourceId = moduleIdOf (*source);
    const int destinationId = moduleIdOf (*dest);
    auto* sourceModule = sourceId >= 0 ? engine->getModuleIdentifier (sourceId) : nullptr;
    auto* destinationModule = destinationId >= 0 ? engine->getModuleIdentifier (destinationId) : nullptr;
    if (sourceModule == nullptr || destinationModule == nullptr)
    {
        ++plan.dropped;
        return;
    }

    const int requestedPin = toInt (presetvalues::readInteger (source->getStringAttribute ("pin")));
    const int sourcePin = limitSourcePin (sourceModule->moduleType, requestedPin);
    const int destinationPin = toInt (presetvalues::readInteger (dest->getStringAttribute ("pin")));
    const int dropZone = toInt (presetvalues::readInteger (dest->getStringAttribute ("slot")));

    bool isNumber = true;
    double amount = 0.0;
    // A missing amount stays 0 and still counts as a number; an amount that cannot be read sets
    // isNumber to false.
    if (connection.hasAttribute ("amount"))
        amount = presetvalues::readReal (connection.getStringAttribute ("amount"), isNumber);

    const auto zone = std::make_tuple (destinationId, destinationPin, dropZone);
    // Any of these drops the whole connection. A second connection into the same destination input
    // and drop zone is dropped, whether the first came from the engine or from earlier in this
    // document.
    if (sourcePin < 0 || sourcePin >= sourceModule->numOutputs
        || destinationPin < 0 || destinationPin >= destinationModule->numInputs
        || dropZone < 0 || dropZone > 2
        || ! std::isfinite (amount)
        || plan.dropZones.count (zone) > 0)
    {
        ++plan.dropped;
        return;
    }

    // Each of these cases is still applied, but counted as clamped; for example, an amount of 1.5
    // counts.
    if (sourcePin != requestedPin || ! isNumber || amount < -1.0 || amount > 1.0)
        ++plan.clamped;

    // Recorded now so that later connections in this same document cannot reuse the zone.
    plan.dropZones.insert (zone);

    Action action;
    action.kind = Action::Kind::connection;
    action.sourceId = sourceId;
    action.sourcePin = sourcePin;
    action.destinationId = destinationId;
    action.destinationPin = destinationPin;
    action.dropZone = dropZone;
    action.amount = (float) limitStoredReal (amount, -1.0, 1.0);
    plan.actions.push_back (action);
}

PresetApplyResult OrvanePresetManager::applyPresetXml (const juce::XmlElement& root)
{
    PresetApplyResult result;
    // Returns before anything changes; applied is only set at the end.
    if (! presetdocument::hasTag (root, presetdocument::presetRootTag))
        return result;

    Plan plan;

    // Connections already made hold their drop zones.
    if (auto* engine = getEngine())
        for (const auto* record : engine->getConnectionRecords())
            if (record->destinationIdentifier != nullptr)
                plan.dropZones.insert ({ record->destinationIdentifier->moduleId, record->destinationInput, record->slot });

    for (auto* child : root.getChildIterator())
    {
        if (presetdocument::hasTag (*child, "configuration"))
            checkConfiguration (*child, plan);
        else if (presetdocument::hasTag (*child, "module"))
            checkModule (*child, plan);
        else if (presetdocument::hasTag (*child, "connection"))
            checkConnection (*child, plan);
    }

    // Every value goes in before any slot is switched: a module switched on
    // starts from the values its config holds at that moment (an oscillator's
    // shape and width, a filter's cutoff, an effect's mix, level and time).
    // Switched first, it would start from the zeros of a freshly built engine
    // or from the previous sound, and glide from there into this one; a new
    // instance would not sound like its own restored state.
    auto* engine = getEngine();
    // Stable split: within each group the actions keep their document order.
    const auto isValues = [] (const Action& a) { return a.kind == Action::Kind::values || a.kind == Action::Kind::snapshot; };
    std::vector<const Action*> ordered;
    ordered.reserve (plan.actions.size());
    for (const auto& action : plan.actions)
        if (isValues (action))
            ordered.push_back (&action);
    for (const auto& action : plan.actions)
        if (! isValues (action))
            ordered.push_back (&action);

    for (const auto* next : ordered)
    {
        const auto& action = *next;
        switch (action.kind)
        {
            case Action::Kind::slot:
            {
                // checkConfiguration only creates slot actions for slots that have a model, so
                // this model is not null.
                auto* model = getSlotModel (action.slot);
                if (action.alternative >= 0)
                    model->currentAlternative = action.alternative;   // the caller emptied the connections
                model->setState (action.on);
                // Listeners receive the resulting alternative, which is the unchanged one when the
                // kind was not found.
                notifySlotListeners (action.slot, model->currentAlternative, action.on);
                break;
            }

            case Action::Kind::snapshot:
                applySnapshot (*action.target, action.snapshotIndex);
                break;

            case Action::Kind::values:
            {
                const auto counts = applyPresetModuleToParameters (processor, action.programTypeName, action.moduleType,
                                                                   action.instance, *action.element);
                plan.clamped += counts.clamped;
                if (action.target != nullptr)
                {
                    // Values written directly detach the alternative from its snapshot, so a later
                    // save writes these values rather than a snapshot name.
                    action.target->usesSnapshot = false;
                    action.target->snapshotName = {};
                }
                break;
            }

            case Action::Kind::connection:
            {
                // A connection that passed the checks can still be refused by the engine; that
                // counts as dropped.
                auto* added = engine->addConnection (engine->getModuleIdentifier (action.sourceId), action.sourcePin,
                                                     engine->getModuleIdentifier (action.destinationId),
                                                     action.destinationPin, action.dropZone, action.amount);
                if (added == nullptr)
                    ++plan.dropped;
                break;
            }
        }
    }

    result.applied = true;
    result.dropped = plan.dropped;
    result.clamped = plan.clamped;
    return result;
}
