#pragma once

// The "settings" drawer page: voicing (global detune, master tune,
// polyphony, unison, legato), sync (host tempo and timeline, the preset's
// tempo, "reset interface size") and the randomiser, whose four groups
// ("sources", "modifiers", "modulations", "master effects") each have an
// on switch, a preserve switch and an amount. The randomiser's settings
// live in the preset library, so they outlive the page and the editor.
// Message thread.

#include "gui/framework/SliderLabelListener.h"
#include "gui/framework/ZEKPanel.h"
#include "presets/OrvanePresetManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

class OrvaneKnob;
class OrvaneSlider;
class ZEK2dButton;
class ZEKEditorInterface;
class ZEKSliderLabel;
class ZEKYesNoButton;

class OrvaneVoiceProgramPanel : public ZEKPanel,
                                public juce::ComboBox::Listener,
                                public SliderLabelListener,
                                public juce::Button::Listener,
                                public juce::Slider::Listener
{
public:
    static constexpr int numGroups = 4;
    static constexpr int maxVoices = 32;

    explicit OrvaneVoiceProgramPanel (ZEKEditorInterface* editor);
    ~OrvaneVoiceProgramPanel() override;

    void setValuePopupParent (bool show, juce::Component* parent) override;
    void paint (juce::Graphics& g) override;
    void comboBoxChanged (juce::ComboBox*) override {}
    void buttonClicked (juce::Button* button) override;
    void sliderLabelValueChanged (ZEKSliderLabel* label) override;
    void sliderValueChanged (juce::Slider* slider) override;

    // Switches the sources' kinds (when on) and randomises the modules of
    // every group that is on; nothing without the product's library.
    void randomise();

    // The slots of each group, in the order they are randomised.
    static const juce::Array<int>& groupSlots (int group);

    RandomiseSettings& getSettings() noexcept { return *settings; }
    ZEKSliderLabel* getPolyphony() const noexcept { return polyphony; }
    ZEKSliderLabel* getUnison() const noexcept { return unison; }
    OrvaneKnob* getDetuneKnob() const noexcept { return detuneKnob; }
    OrvaneKnob* getMasterTuneKnob() const noexcept { return masterTuneKnob; }
    ZEK2dButton* getRandomiseButton() const noexcept { return randomiseButton; }
    ZEK2dButton* getResetSizeButton() const noexcept { return resetSizeButton; }
    ZEKYesNoButton* getGroupSwitch (int g) const noexcept { return groupSwitches[g]; }
    ZEKYesNoButton* getPreserveSwitch (int g) const noexcept { return preserveSwitches[g]; }
    OrvaneSlider* getAmountSlider (int g) const noexcept { return amountSliders[g]; }

private:
    template <typename T, typename... Args>
    T* add (Args&&... args);

    ZEKEditorInterface* editor = nullptr;    // not owned
    RandomiseSettings* settings = nullptr;   // the library's, or the page's own without one
    RandomiseSettings ownSettings;

    ZEKSliderLabel* polyphony = nullptr;
    ZEKSliderLabel* unison = nullptr;
    OrvaneKnob* detuneKnob = nullptr;
    OrvaneKnob* masterTuneKnob = nullptr;
    ZEK2dButton* randomiseButton = nullptr;
    ZEK2dButton* resetSizeButton = nullptr;
    ZEKYesNoButton* groupSwitches[numGroups] {};
    ZEKYesNoButton* preserveSwitches[numGroups] {};
    OrvaneSlider* amountSliders[numGroups] {};

    juce::OwnedArray<juce::Component> children;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvaneVoiceProgramPanel)
};
