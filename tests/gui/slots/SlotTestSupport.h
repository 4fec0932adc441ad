#pragma once

// What the slot and panel tests share: a panel that records every call its
// slot makes, a recording main panel, a runner that answers menus without a
// window, and the real processor with a MODULATION1 slot of three panels.

#include "app/OrvaneAudioProcessor.h"
#include "framework/ModuleIdentifier.h"
#include "framework/ParameterManagerBaseInterface.h"
#include "framework/ZEKGUIConnectionListener.h"
#include "gui/slots/ConnectionDragContainer.h"
#include "gui/slots/ModuleSlot.h"
#include "gui/slots/OrvaneModuleComponent.h"
#include "gui/slots/SlotMenuRunner.h"
#include "gui/slots/SubPresetDialogHost.h"
#include "gui/slots/ViewPortListener.h"
#include "presets/OrvanePresetManager.h"
#include "tests/support/MessageManagerFixture.h"
#include "tests/support/gui/DesktopHost.h"
#include "tests/support/gui/InputDriver.h"
#include "tests/support/gui/MenuWindowDriver.h"
#include "tests/support/gui/RealProcessorFixture.h"
#include "tests/support/gui/RecordingEditorInterface.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace slottest
{
// MODULATION1 holds the first envelope, wavetable LFO and sequencer.
constexpr int modulationSlot = 11;
constexpr int envelopeModule = 2;
constexpr int lfoModule = 46;
constexpr int sequencerModule = 51;

inline std::string fmt (const char* what, float value)
{
    return std::string (what) + " " + juce::String (value, 2).toStdString();
}

// A module panel that logs what its slot tells it ("alpha 0.50",
// "enabled 1", "changed 0", "selected 1", "sourceAlpha 2 0.50",
// "sourceChanged 2 0.50") and, like the display panels, runs a timer
// only while its module is on.
class RecordingPanel : public OrvaneModuleComponent, private juce::Timer
{
public:
    RecordingPanel (ZEKEditorInterface* owner, const juce::String& title, const juce::String& menuName, int moduleId,
                    bool hasSubpresetButton = false)
        : OrvaneModuleComponent (owner, title, menuName, moduleId, hasSubpresetButton)
    {
    }
    ~RecordingPanel() override { stopTimer(); }

    void moduleSelected (bool on) override { log.push_back (on ? "selected 1" : "selected 0"); }

    void setModuleEnabled (bool on) override
    {
        OrvaneModuleComponent::setModuleEnabled (on);
        log.push_back (on ? "enabled 1" : "enabled 0");
        enabledValues.push_back (on);
    }

    void setModuleAlpha (float alpha) override
    {
        OrvaneModuleComponent::setModuleAlpha (alpha);
        log.push_back (fmt ("alpha", alpha));
        alphas.push_back (alpha);
    }

    void setSourceSlotAlpha (int channel, float alpha) override
    {
        log.push_back (fmt (("sourceAlpha " + std::to_string (channel)).c_str(), alpha));
        sourceAlphas.push_back (alpha);
    }

    void sourceSlotAlphaChanged (int channel, float alpha) override
    {
        log.push_back (fmt (("sourceChanged " + std::to_string (channel)).c_str(), alpha));
        sourceChanges.push_back (alpha);
    }

    void moduleEnabledChanged (bool on) override
    {
        log.push_back (on ? "changed 1" : "changed 0");
        if (on)
            startTimer (12);
        else
            stopTimer();
    }

    bool isPolling() const { return isTimerRunning(); }

    void clear()
    {
        log.clear();
        alphas.clear();
        enabledValues.clear();
        sourceAlphas.clear();
        sourceChanges.clear();
    }

    std::vector<std::string> log;
    std::vector<float> alphas;
    std::vector<bool> enabledValues;
    std::vector<float> sourceAlphas;
    std::vector<float> sourceChanges;

private:
    void timerCallback() override { ++polls; }
    int polls = 0;
};

// The main panel's part the panels talk to: the drag container, the
// module area's scroller and the host of the save-as dialog, recording.
class RecordingMainPanel : public ConnectionDragContainer,
                           public ViewPortListener,
                           public SubPresetDialogHost
{
public:
    RecordingMainPanel() { setSize (400, 300); }

    void viewPortMoved (int deltaY) override { moves.push_back (deltaY); }
    void showSaveAsSubPresetDialog (ModuleAlternative& alternative) override { dialogsFor.push_back (&alternative); }

    std::vector<int> moves;
    std::vector<ModuleAlternative*> dialogsFor;
};

// A drop zone that only counts the pop-up closings asked of it.
struct CountingZone : ZEKGUIConnectionListener
{
    void connectionAdded (const ConnectionRecord*, bool) override {}
    void connectionRemoved (int, int, int) override {}
    void findConnection() override {}
    void setDropHighlight (bool) override {}
    void hideAmountPopup() override { ++hides; }
    int hides = 0;
};

// While it lives, menus are answered by `answer` and recorded instead of shown.
struct ScriptedMenus
{
    explicit ScriptedMenus (int answerToGive = 0) : answer (answerToGive)
    {
        slotmenu::setRunner ([this] (const juce::PopupMenu& menu, const juce::PopupMenu::Options& options) {
            shown.push_back (menu);
            minimumWidths.push_back (options.getMinimumWidth());
            targets.push_back (options.getTargetComponent());
            return answer;
        });
    }
    ~ScriptedMenus() { slotmenu::setRunner ({}); }

    int answer = 0;
    std::vector<juce::PopupMenu> shown;
    std::vector<int> minimumWidths;
    std::vector<juce::Component*> targets;
};

// One line per item of a menu: "<id> <text>", " ticked" when ticked, "---"
// for a separator, "<text> [<id> <text>, ...]" for a sub-menu.
std::vector<std::string> describe (const juce::PopupMenu& menu);

// The real processor and library, with the MODULATION1 slot of three
// recording panels made as the module area makes its slots: panels added,
// bounds given, then primed from the library.
class SlotFixture : public guitest::RealProcessorFixture
{
protected:
    SlotFixture();
    ~SlotFixture() override;

    OrvanePresetManager& library() { return real.library(); }

    // Builds the slot (with the main panel's scroller) and primes it.
    void makeSlot (bool hasEnableButton = true, bool singleTitle = false);

    // Switches the library's slot state and runs a whole fade by ticks, so
    // the slot's panel has settled in that state.
    void settle (bool on);

    void tick() { slot->timerCallback(); }

    RecordingMainPanel mainPanel;
    std::unique_ptr<ModuleSlot> slot;
    RecordingPanel* envelope = nullptr;
    RecordingPanel* lfo = nullptr;
    RecordingPanel* sequencer = nullptr;
    guitest::InputDriver mouse;
};
} // namespace slottest
