#pragma once

// Stand-ins for the neighbours of the parameter store: the synthesizer on each
// parameter's direct list, the audio processor that fills and wires the store,
// the OSC client, and the preset library applying a preset. Not product code.

#include "framework/ParameterInfo.h"
#include "framework/ParameterManagerBase.h"
#include "framework/ZEKMessageListener.h"
#include "tests/support/RecordingListener.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <utility>
#include <vector>

namespace testsupport
{
// A few rows of the real parameter table, copied letter for letter (3, 56, 196,
// 443, 637 "Synthesizer1/PresetBpm", 643), and plain filler rows for every
// other index: linear 0..1 rows of program type 0.
ParameterInfo testParameterRow (int index);
constexpr int numTestRows = 650;

// Synthesizer double: handles the four value codes like the synthesizer
// (-20102 Voice, -20103 ProgramEffect, -20104 ProgramVoice, -20105 Synthesizer),
// records what arrived and on which thread, and returns -10207 for anything
// else. Recording allocates nothing.
class SynthesizerDouble : public ZEKMessageListener
{
public:
    struct Value
    {
        int32_t moduleId = 0;
        int32_t indexInModule = 0;
        int32_t programType = 0;
        float normalised = 0.0f;
        float plain = 0.0f;
        juce::Thread::ThreadID thread = nullptr;
        uint64_t sequence = 0;
    };

    explicit SynthesizerDouble (std::size_t capacity = 16384);
    long handleZEKMessage (ZEKMessage* message) override;

    std::vector<Value> values() const;
    std::size_t count() const noexcept { return total.load(); }
    std::size_t unhandledCount() const noexcept { return unhandled.load(); }
    void clear();

private:
    mutable juce::SpinLock lock;
    std::vector<Value> received;
    std::atomic<std::size_t> total { 0 };
    std::atomic<std::size_t> unhandled { 0 };
};

// OSC client double: on the manager's message-thread list; records -20112.
class OscClientDouble : public RecordingListener
{
public:
    long handleZEKMessage (ZEKMessage* message) override;
};

// Audio processor double. fill() builds the store the way the processor's
// initialisation does: per index in ascending order a new parameter and
// record from the row source, module id and index in module from the record,
// addParameter, the synthesizer on the parameter's direct list. It registers
// itself and the OSC client on the manager's message-thread list and handles
// -20114 and -20108 by setting the parameter (unless host notification is
// suppressed); every code returns 0.
class ProcessorDouble : public RecordingListener
{
public:
    ProcessorDouble (ParameterManagerBase& manager, ZEKMessageListener& synthesizer, OscClientDouble& oscClient);
    ~ProcessorDouble() override;

    void fill (int numRows = numTestRows,
               const std::function<ParameterInfo (int)>& rowSource = testParameterRow);

    long handleZEKMessage (ZEKMessage* message) override;

    std::atomic<bool> suppressHostNotification { false };

private:
    ParameterManagerBase& manager;
    ZEKMessageListener& synthesizer;
    OscClientDouble& oscClient;
};

// Preset library double applying a preset: synchronous on, stop listening,
// each (index, stored text) passed unchanged to setParameterNormalised,
// synchronous off, listen again. Records what it receives meanwhile (it
// should receive nothing while not listening).
class PresetApplyDouble : public RecordingListener
{
public:
    explicit PresetApplyDouble (ParameterManagerBase& manager) : manager (manager) {}

    void apply (const std::vector<std::pair<int, juce::String>>& values);

    // Called after each value is set, still inside the apply.
    std::function<void (int index)> afterEachValue;

private:
    ParameterManagerBase& manager;
};
} // namespace testsupport
