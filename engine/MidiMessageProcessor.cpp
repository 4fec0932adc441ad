/*
 * Turns raw MIDI events from an audio buffer into bus messages, and keeps the controller mappings
 * that turn controller moves into parameter values. Each controller has a live list, which the
 * dispatch reads, and a global list, which is persisted. parameterToController records one
 * controller per parameter for the lookups. Each method here that changes the lists or the learn
 * state does so under the recursive processor lock. The mapping file is written through the store
 * only after that lock is released, because the store's snapshot takes this lock while holding the
 * file lock.
 */
#include "engine/MidiMessageProcessor.h"

#include "catalogue/OrvaneParameterInfo.h"
#include "engine/SliceGuard.h"
#include "engine/ZEKSynthesizer.h"
#include "framework/AudioThreadMarker.h"
#include "framework/ZEKFolders.h"
#include "framework/ZEKMessage.h"
#include "framework/ZEKResult.h"

#include <algorithm>

namespace
{
using ProcessorLock = juce::GenericScopedLock<RecursivePriorityMutex>;

// The float nearest to 1/127: velocities are data byte × this.
constexpr float velocityScale = 1.0f / 127.0f;

// Controller values are divided by 128, so 127 stays just below the maximum.
constexpr float controllerScale = 0.0078125f;
} // namespace

MidiMessageProcessor::MidiMessageProcessor (const ParameterInfoBaseInterface* parameterCatalogue,
                                            const juce::File& root)
    : catalogue (parameterCatalogue)
{
    // Without a catalogue from the caller, the processor builds and owns one, so the store always
    // gets a valid reference.
    if (catalogue == nullptr)
    {
        ownCatalogue = std::make_unique<OrvaneParameterInfo>();
        catalogue = ownCatalogue.get();
    }

    // The snapshot lambda calls getGlobalMappings, which takes the processor lock. The store is
    // owned by this processor, so the lambda's captured this stays valid for the store's whole
    // life.
    mappingFile = std::make_unique<MappingFileStore> (root != juce::File() ? root : ZEKFolders::getInstance()->rootFolder,
                                                      *catalogue, [this] { return getGlobalMappings(); });

    // Reserving here lets later push_back calls up to the reserve avoid allocating on the audio
    // thread.
    for (auto& list : liveLists)
        list.reserve (listReserve);
    for (auto& list : globalLists)
        list.reserve (listReserve);
    // Puts -1 (no controller) in every table slot before the file fills it.
    clearTable();

    loadMappingFile();
}

MidiMessageProcessor::~MidiMessageProcessor()
{
    // A save the message thread has not carried out yet is not lost.
    mappingFile->close();
}

//==============================================================================
bool MidiMessageProcessor::processSlice (ZEKSynthesizer& synthesizer, const juce::MidiBuffer& buffer,
                                         int startSample, int numSamples, float** outputs)
{
    // Marks this thread for the slice, so a file change triggered by learn becomes a queued save
    // request instead of a write.
    const AudioThreadMarker audioThread;

    {
        auto* arpeggiator = synthesizer.getArpeggiator();
        // A synthesizer without an arpeggiator passes nullptr, and the guard then skips that lock.
        const SliceGuard guard (&lock, arpeggiator != nullptr ? &arpeggiator->getLock() : nullptr,
                                &synthesizer.getEngineLock());
        if (guard.isLocked())
        {
            processMidiBuffer (buffer, startSample, numSamples);
            synthesizer.render (outputs, numSamples);
            return true;
        }
    }

    // Rendering still happens when the guard failed, so the output is never left unfilled.
    synthesizer.render (outputs, numSamples);
    return false;
}

void MidiMessageProcessor::processMidiBuffer (const juce::MidiBuffer& buffer, int startSample, int numSamples)
{
    const int end = startSample + numSamples;

    // findNextSamplePosition starts at the first event at or after startSample. Events come in
    // position order, so the first one at or past end ends the loop.
    for (auto it = buffer.findNextSamplePosition (startSample); it != buffer.cend(); ++it)
    {
        const auto event = *it;
        if (event.samplePosition >= end)
            break;

        // Building a MidiMessage of more than a few bytes allocates; no event
        // the dispatch acts on is longer than three.
        if (event.numBytes < 1 || event.numBytes > 3)
            continue;

        // The sample position becomes the message timestamp.
        processMessage (juce::MidiMessage (event.data, event.numBytes, static_cast<double> (event.samplePosition)));
    }
}

long MidiMessageProcessor::processMessage (const juce::MidiMessage& message)
{
    const auto* raw = message.getRawData();
    const int size = message.getRawDataSize();
    if (raw == nullptr || size < 1)
        return 0;

    // System messages (channel 0) mean nothing here; a data byte in first
    // place is a stray running-status byte.
    const int status = raw[0];
    if (status < 0x80 || status >= 0xf0)
        return 0;

    // Example: status 0x93 gives kind 0x90 and channel 4.
    const int kind = status & 0xf0;
    const int channel = (status & 0x0f) + 1;
    // Program change (0xc0) and channel pressure (0xd0) carry one data byte; the other channel
    // messages carry two.
    const int length = (kind == 0xc0 || kind == 0xd0) ? 2 : 3;
    if (size < length)
        return 0;

    // A data byte with the top bit set is malformed: the event is dropped.
    for (int i = 1; i < length; ++i)
        if (raw[i] >= 0x80)
            return 0;

    const int data1 = raw[1];
    const int data2 = length > 2 ? raw[2] : 0;

    // A note on with velocity 0 falls through to the note-off branch. Velocity 127 gives 127 ×
    // velocityScale, about 1.0.
    if (kind == 0x90 && data2 != 0)
    {
        noteOn (channel, data1, static_cast<float> (data2) * velocityScale);
    }
    else if (kind == 0x80 || kind == 0x90)
    {
        noteOff (channel, data1);
    }
    else if (kind == 0xb0 && data1 != allNotesOffController)
    {
        controller (channel, data1, data2);
        if (data1 == 0)
            queue (ZEKMessageType::msgBankSelect, data2, 0);
    }
    else if (kind == 0xe0)
    {
        // Data1 is the low 7 bits and data2 the high 7. Example: 0x00, 0x40 gives 8192, the
        // centre.
        pitchWheel (channel, data1 + 128 * data2);
    }
    else if (kind == 0xb0)
    {
        // All notes off: one note off for every note number 0..127 on that channel.
        for (int note = 0; note < 128; ++note)
            noteOff (channel, note);
    }
    else if (kind == 0xc0)
    {
        // Kinds not matched above, such as 0xa0 and 0xd0, send nothing.
        queue (ZEKMessageType::msgProgramChange, data1, 0);
    }

    return 0;
}

long MidiMessageProcessor::noteOn (int channel, int note, float velocity)
{
    MessageData data;
    data.type = ZEKMessageType::msgNoteOn;
    data.intParam1 = channel;
    data.intParam2 = note;
    data.floatParam1 = velocity;
    return sendMessageData (data, SendMode::both);
}

long MidiMessageProcessor::noteOff (int channel, int note)
{
    MessageData data;
    data.type = ZEKMessageType::msgNoteOff;
    data.intParam1 = channel;
    data.intParam2 = note;
    return sendMessageData (data, SendMode::both);
}

// The channel is not used in this mapping; only the controller number selects the list.
long MidiMessageProcessor::controller (int, int controllerNumber, int value)
{
    if (! isController (controllerNumber))
        return 0;

    // Learn takes the processor lock again. That is possible inside the slice guard because the
    // mutex is recursive.
    if (learning.load (std::memory_order_relaxed))
        learn (controllerNumber);

    // Example: value 64 gives 0.5, and 127 gives 0.9921875.
    const float position = static_cast<float> (value) * controllerScale;
    long result = 0;

    // By index, with the entry copied: a direct listener may change the list.
    const auto& list = liveLists[controllerNumber];
    for (std::size_t i = 0; i < list.size(); ++i)
    {
        const auto entry = list[i];
        MessageData data;
        data.type = ZEKMessageType::msgMappedControllerValue;
        data.intParam1 = entry.parameter;
        // Maps the position into the entry's range. Example: min 0.2, max 0.6, value 64 gives 0.4.
        data.floatParam1 = ((entry.max - entry.min) * position) + entry.min;
        result = sendMessageData (data, SendMode::direct);
    }

    return result;
}

long MidiMessageProcessor::pitchWheel (int, int value)
{
    MessageData data;
    data.type = ZEKMessageType::msgPitchWheel;
    data.intParam2 = value;
    return sendMessageData (data, SendMode::both);
}

long MidiMessageProcessor::noteOnLocked (int channel, int note, float velocity)
{
    // Holding the lock keeps these notes from interleaving with a dispatch running in the slice
    // guard.
    const ProcessorLock pl (lock);
    noteOn (channel, note, velocity);
    return 0;
}

long MidiMessageProcessor::noteOffLocked (int channel, int note)
{
    const ProcessorLock pl (lock);
    noteOff (channel, note);
    return 0;
}

long MidiMessageProcessor::queue (int32_t type, int32_t int1, int32_t int2, float float1, float float2, int32_t int3)
{
    MessageData data;
    data.type = type;
    data.intParam1 = int1;
    data.intParam2 = int2;
    data.floatParam1 = float1;
    data.floatParam2 = float2;
    data.intParam3 = int3;
    return sendMessageData (data, SendMode::queued);
}

//==============================================================================
void MidiMessageProcessor::removeParameter (std::vector<CCMappingEntry>& list, int parameter) noexcept
{
    // Erase-remove: every entry for the parameter goes, not only the first.
    list.erase (std::remove_if (list.begin(), list.end(),
                                [parameter] (const CCMappingEntry& e) { return e.parameter == parameter; }),
                list.end());
}

bool MidiMessageProcessor::containsParameter (const std::vector<CCMappingEntry>& list, int parameter) noexcept
{
    return std::any_of (list.begin(), list.end(), [parameter] (const CCMappingEntry& e) { return e.parameter == parameter; });
}

void MidiMessageProcessor::setTableEntry (int parameter, int controllerNumber) noexcept
{
    // Out-of-range parameters are ignored, so the fixed-size table is never indexed past its end.
    if (isParameter (parameter))
        parameterToController[parameter].store (controllerNumber, std::memory_order_relaxed);
}

void MidiMessageProcessor::clearTable() noexcept
{
    for (auto& entry : parameterToController)
        entry.store (-1, std::memory_order_relaxed);
}

long MidiMessageProcessor::setMappingRange (int controllerNumber, int parameter, float min, float max)
{
    // Written so that NaN fails too.
    if (! (min >= 0.0f && min <= 1.0f) || ! (max >= 0.0f && max <= 1.0f))
        return ZEKResult::mappingRangeOutOfBounds;
    if (! isController (controllerNumber))
        return ZEKResult::controllerOutOfRange;

    long result = 0;
    bool globalChanged = false;
    {
        // Every live entry of this parameter on the controller gets the new range.
        const ProcessorLock pl (lock);

        for (auto& entry : liveLists[controllerNumber])
        {
            if (entry.parameter != parameter)
                continue;

            entry.min = min;
            entry.max = max;

            // Scope 0 entries are the global ones. Any other scope only announces the change,
            // carrying the scope in int3.
            if (entry.scope != 0)
            {
                result = queue (ZEKMessageType::msgMappingRangeChanged, parameter, controllerNumber, min, max, entry.scope);
                continue;
            }

            for (auto& global : globalLists[controllerNumber])
            {
                if (global.parameter == parameter)
                {
                    global.min = min;
                    global.max = max;
                }
            }
            globalChanged = true;
        }
    }

    // Called after the lock is released. The store's snapshot takes this lock under the file lock,
    // so calling while holding this lock would reverse that order. For scope 0 only the file
    // changes, no message is queued, and the result stays 0.
    if (globalChanged)
        mappingFile->changed();
    return result;
}

long MidiMessageProcessor::setMappingScope (int controllerNumber, int parameter, int scope, float min, float max)
{
    if (! isController (controllerNumber))
        return ZEKResult::controllerOutOfRange;

    long result = 0;
    {
        const ProcessorLock pl (lock);

        // Every matching entry gets the new scope, and last keeps a copy of the final one for the
        // global list.
        CCMappingEntry last;
        bool found = false;
        for (auto& entry : liveLists[controllerNumber])
        {
            if (entry.parameter != parameter)
                continue;
            entry.scope = scope;
            last = entry;
            found = true;
        }

        // Returns while still inside the lock, so no file write follows.
        if (! found)
            return ZEKResult::noMapping;

        auto& globals = globalLists[controllerNumber];
        // Scope 0 adds the mapping to the global set once; scope 1 removes it; other scopes leave
        // the global set as it is. min and max are only carried in the message, not stored.
        if (scope == 0)
        {
            if (! containsParameter (globals, parameter))
                globals.push_back (last);
        }
        else if (scope == 1)
        {
            removeParameter (globals, parameter);
        }

        result = queue (ZEKMessageType::msgMappingScopeChanged, parameter, controllerNumber, min, max, scope);
    }

    // Runs for every scope once a mapping was found, even when the global set was unchanged.
    mappingFile->changed();
    return result;
}

long MidiMessageProcessor::replaceMappings (const juce::Array<CCMappingEntry>& presetMappings)
{
    const ProcessorLock pl (lock);

    clearTable();
    for (auto& list : liveLists)
        list.clear();

    // Per controller, preset entries replace the global ones entirely. Example: a preset mapping
    // CC 7 drops CC 7's globals but keeps CC 1's. The global lists and the file stay untouched.
    for (int c = 0; c < numControllers; ++c)
    {
        auto& live = liveLists[c];
        bool presetUsesController = false;

        // A parameter outside the table is never taken: it would index beyond it.
        for (const auto& entry : presetMappings)
        {
            if (entry.controller != c || ! isParameter (entry.parameter))
                continue;
            live.push_back (entry);
            // Controllers are taken in ascending order, so a parameter mapped on two controllers
            // ends up recording the higher one.
            setTableEntry (entry.parameter, c);
            presetUsesController = true;
        }

        if (presetUsesController)
            continue;

        for (const auto& global : globalLists[c])
        {
            live.push_back (global);
            setTableEntry (global.parameter, c);
        }
    }

    return queue (ZEKMessageType::msgMappingsReplaced, 0, 0);
}

long MidiMessageProcessor::removeMapping (int controllerNumber, int parameter)
{
    if (! isController (controllerNumber))
        return ZEKResult::controllerOutOfRange;

    long result = 0;
    bool globalChanged = false;
    {
        const ProcessorLock pl (lock);

        auto& live = liveLists[controllerNumber];
        // Only the first matching entry is removed.
        const auto found = std::find_if (live.begin(), live.end(),
                                         [parameter] (const CCMappingEntry& e) { return e.parameter == parameter; });
        if (found == live.end())
            return 0;

        const int scope = found->scope;
        live.erase (found);
        setTableEntry (parameter, -1);
        // With this reset, a following learn of the same parameter skips the removal step and is
        // not taken for a repeat of the last controller.
        lastLearnedController = -1;

        if (scope == 0)
        {
            removeParameter (globalLists[controllerNumber], parameter);
            globalChanged = true;
        }

        result = queue (ZEKMessageType::msgMappingRemoved, parameter, controllerNumber, 0.0f, 0.0f, scope);
    }

    if (globalChanged)
        mappingFile->changed();
    return result;
}

long MidiMessageProcessor::learn (int controllerNumber)
{
    if (! isController (controllerNumber))
        return ZEKResult::controllerOutOfRange;

    long result = 0;
    bool globalChanged = false;
    {
        const ProcessorLock pl (lock);

        // learnTarget is -1 when disarmed, and that returns here without learning.
        const int target = learnTarget;
        if (! isParameter (target))
            return 0;

        bool removeOld = true;
        if (target == lastLearnedParameter)
        {
            // A moving controller repeats itself: nothing more to learn.
            if (lastLearnedController == controllerNumber)
                return 0;
            if (lastLearnedController == -1)
                removeOld = false;
        }

        if (removeOld)
        {
            // Only the controller the table records is searched for the old mapping. Each removed
            // entry is announced, and scope 0 ones also leave the global set.
            const int old = parameterToController[target].load (std::memory_order_relaxed);
            if (isController (old))
            {
                auto& list = liveLists[old];
                for (std::size_t i = 0; i < list.size();)
                {
                    if (list[i].parameter != target)
                    {
                        ++i;
                        continue;
                    }

                    const int scope = list[i].scope;
                    // i is not advanced after an erase, because the next entry has moved into slot
                    // i.
                    list.erase (list.begin() + static_cast<std::ptrdiff_t> (i));
                    if (scope == 0)
                    {
                        removeParameter (globalLists[old], target);
                        globalChanged = true;
                    }
                    queue (ZEKMessageType::msgMappingRemoved, target, old, 0.0f, 0.0f, scope);
                }
            }
        }

        setTableEntry (target, controllerNumber);

        // A learned mapping starts at full range 0..1 with scope 1. It doesn't enter the global
        // set, so the file changes only when a scope 0 mapping was removed.
        CCMappingEntry entry;
        entry.min = 0.0f;
        entry.max = 1.0f;
        entry.parameter = target;
        entry.scope = 1;
        entry.controller = controllerNumber;
        liveLists[controllerNumber].push_back (entry);

        lastLearnedParameter = target;
        lastLearnedController = controllerNumber;

        result = queue (ZEKMessageType::msgMappingAdded, target, controllerNumber, 0.0f, 1.0f, 1);
    }

    if (globalChanged)
        mappingFile->changed();
    return result;
}

long MidiMessageProcessor::setLearnTarget (int parameter)
{
    // -1 disarms; anything else outside the table would index beyond it.
    if (parameter != -1 && ! isParameter (parameter))
        return ZEKResult::parameterIndexOutOfRange;

    const ProcessorLock pl (lock);
    learnTarget = parameter;
    return 0;
}

long MidiMessageProcessor::setLearning (bool on)
{
    const ProcessorLock pl (lock);
    learning.store (on, std::memory_order_relaxed);
    // Both arming and disarming clear the target, so after arming a target must still be set.
    learnTarget = -1;
    return 0;
}

long MidiMessageProcessor::setMidiChannel (int channel)
{
    const ProcessorLock pl (lock);
    midiChannel = channel;
    return 0;
}

int MidiMessageProcessor::getLearnTarget() const
{
    const ProcessorLock pl (lock);
    return learnTarget;
}

int MidiMessageProcessor::getMidiChannel() const
{
    const ProcessorLock pl (lock);
    return midiChannel;
}

//==============================================================================
long MidiMessageProcessor::getCCForParam (int parameter, int* controllerOut)
{
    // Reads the atomic table without the lock, so the answer can predate a change still in
    // progress.
    if (! isParameter (parameter))
    {
        if (controllerOut != nullptr)
            *controllerOut = -1;
        return ZEKResult::parameterIndexOutOfRange;
    }

    if (controllerOut != nullptr)
        *controllerOut = parameterToController[parameter].load (std::memory_order_relaxed);
    return 0;
}

long MidiMessageProcessor::getMappingForParam (int parameter, int* controllerOut, float* min, float* max, int* scope)
{
    if (! isParameter (parameter))
        return ZEKResult::parameterIndexOutOfRange;

    const ProcessorLock pl (lock);

    // The table gives the controller; the range and scope then come from the first live entry of
    // that parameter there.
    const int recorded = parameterToController[parameter].load (std::memory_order_relaxed);
    if (! isController (recorded))
        return ZEKResult::noMapping;

    for (const auto& entry : liveLists[recorded])
    {
        if (entry.parameter != parameter)
            continue;

        if (controllerOut != nullptr)
            *controllerOut = recorded;
        if (min != nullptr)
            *min = entry.min;
        if (max != nullptr)
            *max = entry.max;
        if (scope != nullptr)
            *scope = entry.scope;
        return 0;
    }

    return ZEKResult::noMapping;
}

long MidiMessageProcessor::getParamForCC (int controllerNumber, int* parameterOut, float* min, float* max)
{
    if (! isController (controllerNumber))
        return ZEKResult::controllerOutOfRange;

    const ProcessorLock pl (lock);

    // The lowest-numbered parameter the table maps to this controller is reported. Its range is
    // 0..0 when no live entry for it is found.
    for (int parameter = 0; parameter < numParameters; ++parameter)
    {
        if (parameterToController[parameter].load (std::memory_order_relaxed) != controllerNumber)
            continue;

        float low = 0.0f, high = 0.0f;
        for (const auto& entry : liveLists[controllerNumber])
        {
            if (entry.parameter == parameter)
            {
                low = entry.min;
                high = entry.max;
                break;
            }
        }

        if (parameterOut != nullptr)
            *parameterOut = parameter;
        if (min != nullptr)
            *min = low;
        if (max != nullptr)
            *max = high;
        return 0;
    }

    return ZEKResult::noMapping;
}

juce::Array<CCMappingEntry> MidiMessageProcessor::getMappingList (int controllerNumber)
{
    juce::Array<CCMappingEntry> copy;
    if (! isController (controllerNumber))
        return copy;

    const ProcessorLock pl (lock);
    const auto& list = liveLists[controllerNumber];
    copy.addArray (list.data(), static_cast<int> (list.size()));
    return copy;
}

std::vector<CCMappingEntry> MidiMessageProcessor::getGlobalMappings() const
{
    std::vector<CCMappingEntry> entries;
    const ProcessorLock pl (lock);
    // Concatenated in controller order. The store calls this through its snapshot while holding
    // the file lock.
    for (const auto& list : globalLists)
        entries.insert (entries.end(), list.begin(), list.end());
    return entries;
}

//==============================================================================
void MidiMessageProcessor::loadMappingFile()
{
    // Read and parse first: the audio thread is not kept waiting for the file.
    const auto entries = mappingFile->read();

    // The lock is taken only after the file has been read.
    const ProcessorLock pl (lock);

    // Loading again starts from nothing, so no mapping is ever doubled.
    for (auto& list : globalLists)
        list.clear();
    for (auto& list : liveLists)
        list.clear();
    clearTable();

    // Entries whose controller or parameter lies outside the tables are dropped.
    for (const auto& entry : entries)
        if (isController (entry.controller) && isParameter (entry.parameter))
            globalLists[entry.controller].push_back (entry);

    // Each global entry is copied into its live list. A parameter that appears more than once
    // records the last controller in ascending order.
    for (int c = 0; c < numControllers; ++c)
    {
        for (const auto& global : globalLists[c])
        {
            liveLists[c].push_back (global);
            setTableEntry (global.parameter, c);
        }
    }
}

void MidiMessageProcessor::saveMappingFile()
{
    // Writes now on the calling thread, without going through the save-request count.
    mappingFile->write();
}
