#pragma once

// The strip across the top of the editor: logo, "new", "save", "save as",
// the current preset's name (with "*" while modified), "prev"/"next", the
// MIDI channel, "midi learn", the Master knob and two output meters polled
// every 100 ms. It keeps no sound state: commands go to the preset library
// and the editor, "save as" goes out as an action message. A "save" that
// fails is said in the browser page's notice box (the main panel shows it).

#include "framework/DisplayClock.h"
#include "gui/framework/PresetBrowserLnF.h"
#include "presets/PresetManagerListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class OrvanePresetBrowserCallout;

class MeterComponent;
class OrvaneKnob;
class OrvaneLabel;
class OrvaneLogoButton;
class ZEK2dArrowButton;
class ZEK2dPresetSaveButton;
class ZEK2dToggleButton;
class ZEKComboBox;
class ZEKEditorInterface;
class ZEKPresetButton;
class ZEKSynthesizerInterface;

class OrvaneToolBar : public juce::Component,
                      public juce::Button::Listener,
                      public juce::ComboBox::Listener,
                      public PresetManagerListener,
                      public juce::ActionBroadcaster,
                      public DisplayClock::Client
{
public:
    static constexpr int meterPeriodMs = 100;

    explicit OrvaneToolBar (ZEKEditorInterface* editor);
    ~OrvaneToolBar() override;

    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox* combo) override;
    void presetManagerChanged (int code, int argument) override;
    // Reads the two published output levels into the meters.
    void displayTick() override;

    void paint (juce::Graphics&) override {}

    // The preset's name, with "*" while it is modified; empty without one.
    static juce::String presetNameText (ZEKEditorInterface& editor);

    // The callout of the last pop-up (owned by its menu), or null.
    OrvanePresetBrowserCallout* getPresetCallout() const noexcept { return presetCallout; }

    // Tests read private state through this seam (tests/support/gui/GuiTestSeams.h).
    struct TestSeam;

private:
    void dropPresetCallout();

    template <typename Child>
    Child* add (Child* child, juce::Rectangle<int> bounds, bool listen);

    ZEKEditorInterface* editor;
    ZEKSynthesizerInterface* synthesizer = nullptr;
    PresetBrowserLnF popupLookAndFeel;
    std::unique_ptr<juce::PopupMenu> presetMenu;
    OrvanePresetBrowserCallout* presetCallout = nullptr;
    int presetPopupRequests = 0;   // the name button opens the pop-up on each press

    OrvaneLogoButton* logo = nullptr;
    ZEK2dPresetSaveButton* newButton = nullptr;
    ZEK2dPresetSaveButton* saveButton = nullptr;
    ZEK2dPresetSaveButton* saveAsButton = nullptr;
    ZEKPresetButton* presetButton = nullptr;
    ZEK2dArrowButton* prevButton = nullptr;
    ZEK2dArrowButton* nextButton = nullptr;
    OrvaneLabel* channelLabel = nullptr;
    ZEKComboBox* channelBox = nullptr;
    ZEK2dToggleButton* learnButton = nullptr;
    OrvaneLabel* masterLabel = nullptr;
    OrvaneKnob* masterKnob = nullptr;
    MeterComponent* leftMeter = nullptr;
    MeterComponent* rightMeter = nullptr;

    JUCE_DECLARE_NON_COPYABLE (OrvaneToolBar)
};
