#pragma once

#include "framework/ZEKGUIParameterListener.h"

#include <functional>
#include <string>
#include <vector>

namespace testsupport
{
// A parameter-bound control that records every call it receives, optionally
// into a log shared with other controls so the order across controls shows.
class RecordingParameterListener : public ZEKGUIParameterListener
{
public:
    struct Call
    {
        std::string operation;
        const RecordingParameterListener* listener = nullptr;
        int parameterIndex = -1;
        float normalised = 0.0f;
        float plain = 0.0f;
        int controller = -1;
        bool flag = false;
        std::string listenerName;   // kept by value: the control may be gone when the log is read
    };

    explicit RecordingParameterListener (std::vector<Call>* sharedLog = nullptr, std::string controlName = {})
        : name (std::move (controlName)), log (sharedLog != nullptr ? sharedLog : &ownLog)
    {
    }

    void refreshParameters() override { record ("refreshParameters"); }

    void parameterChanged (int index, float normalised, float plain) override
    {
        record ("parameterChanged", index, normalised, plain);
    }

    void midiLearnModeChanged (bool on) override { record ("midiLearnModeChanged", -1, 0.0f, 0.0f, -1, on); }

    void midiCcAssigned (int index, int controller, bool repaint) override
    {
        record ("midiCcAssigned", index, 0.0f, 0.0f, controller, repaint);
    }

    void midiCcRemoved (int index, int controller, bool repaint) override
    {
        record ("midiCcRemoved", index, 0.0f, 0.0f, controller, repaint);
    }

    void refreshMidiCcAssignments() override { record ("refreshMidiCcAssignments"); }

    // The calls this control received, from its own or the shared log.
    std::vector<Call> callsOfThis() const
    {
        std::vector<Call> result;
        for (const auto& c : *log)
            if (c.listener == this)
                result.push_back (c);
        return result;
    }

    int numCalls() const { return static_cast<int> (callsOfThis().size()); }

    // Runs after each recorded call (a control reacting to its own callback).
    std::function<void (RecordingParameterListener&)> onCall;

    std::string name;

private:
    void record (const char* operation, int index = -1, float normalised = 0.0f, float plain = 0.0f,
                 int controller = -1, bool flag = false)
    {
        Call call;
        call.operation = operation;
        call.listener = this;
        call.parameterIndex = index;
        call.normalised = normalised;
        call.plain = plain;
        call.controller = controller;
        call.flag = flag;
        call.listenerName = name;
        log->push_back (std::move (call));

        // A copy, so the callback may replace itself or destroy this control.
        if (auto callback = onCall)
            callback (*this);
    }

    std::vector<Call> ownLog;
    std::vector<Call>* log;
};
} // namespace testsupport
