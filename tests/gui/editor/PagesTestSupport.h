#pragma once

// Shared by the drawer pages' tests: the real processor with the test
// editor, a page (or any component) put into a real window, and the MIDI
// processor's news recorded in the order the message thread gets them.

#include "app/OrvaneAudioProcessor.h"
#include "engine/MidiMessageProcessor.h"
#include "framework/ParameterManagerBaseInterface.h"
#include "tests/support/RecordingListener.h"
#include "tests/support/gui/DesktopHost.h"
#include "tests/support/gui/InputDriver.h"
#include "tests/support/gui/RealProcessorFixture.h"

#include <memory>
#include <vector>

namespace pagetest
{
class PagesFixture : public guitest::RealProcessorFixture
{
protected:
    PagesFixture()
    {
        midi().addListener (&midiNews);
    }

    ~PagesFixture() override
    {
        midi().removeListener (&midiNews);
    }

    MidiMessageProcessor& midi() { return *processor().getMidiProcessorObject(); }
    ParameterManagerBaseInterface& store() { return *processor().getParameterManager(); }

    float stored (int index)
    {
        float v = -1.0f;
        store().getParameterNormalised (index, &v);
        return v;
    }

    void putIntoStore (int index, float value)
    {
        store().setParameterNormalised (index, value);
        deliver();
    }

    // Note news (-20106 on, -20107 off) as (type, note), in arrival order.
    std::vector<std::pair<int, int>> noteNews()
    {
        std::vector<std::pair<int, int>> notes;
        for (const auto& m : midiNews.received())
            if (m.data.type == ZEKMessageType::msgNoteOn || m.data.type == ZEKMessageType::msgNoteOff)
                notes.emplace_back (m.data.type, m.data.intParam2);
        return notes;
    }

    // Puts the component into its own window for the rest of the test.
    template <typename T>
    T& show (std::unique_ptr<T>& component)
    {
        hosts.push_back (std::make_unique<guitest::DesktopHost> (*component));
        // The window system's focus news of the windows before this one
        // settle first: a focus loss ends a note the keyboard holds.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        deliver();
        return *component;
    }

    testsupport::RecordingListener midiNews;
    guitest::InputDriver mouse;
    std::vector<std::unique_ptr<guitest::DesktopHost>> hosts;
};

// The first descendant of `parent` with that component name, null when none.
inline juce::Component* findChild (juce::Component& parent, const juce::String& name)
{
    for (auto* child : parent.getChildren())
    {
        if (child->getName() == name)
            return child;
        if (auto* found = findChild (*child, name))
            return found;
    }
    return nullptr;
}

constexpr int noteOn = ZEKMessageType::msgNoteOn;
constexpr int noteOff = ZEKMessageType::msgNoteOff;
} // namespace pagetest
