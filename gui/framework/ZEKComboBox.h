#pragma once

// The drop-down list. Bound: tied to a stepped parameter whose steps are the
// items 1..n (added by the owner); choosing an item sets the parameter, a
// change selects the item, and learn mode lays the overlay over it. Unbound:
// a plain drop-down whose owner listens. Both share painting and fade.

#include "framework/ZEKGUIParameterListener.h"
#include "gui/framework/MidiLearnToggleButton.h"
#include "gui/framework/ZEKComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ZEKEditorInterface;
struct ParameterInfo;

class ZEKComboBox : public juce::ComboBox,
                    public juce::ComboBox::Listener,
                    public ZEKGUIParameterListener,
                    public ZEKComponent
{
public:
    ZEKComboBox (const juce::String& name, bool arrowOnly);
    ZEKComboBox (const juce::String& name, ZEKEditorInterface* editor, int parameterIndex);
    ~ZEKComboBox() override;

    void comboBoxChanged (juce::ComboBox* box) override;
    void refreshParameters() override;
    void parameterChanged (int index, float normalised, float plain) override;
    void midiLearnModeChanged (bool on) override;
    void midiCcAssigned (int index, int cc, bool repaint) override;
    void midiCcRemoved (int index, int cc, bool repaint) override;
    void refreshMidiCcAssignments() override;
    void setModuleAlpha (float alpha) override;

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    // The item id for a normalised value among n items (0 when there are none).
    static int itemIdForValue (float value, int items) noexcept;

    ZEKEditorInterface* editor = nullptr;  // not owned; null unbound
    int parameterIndex = 0;
    ParameterInfo* parameterInfo = nullptr;  // not owned
    bool isBound = false;
    int justification = juce::Justification::centredBottom;
    bool isMouseOver = false;
    int arrowOffset = 0;
    bool arrowOnly = true;
    juce::Image arrowImage;
    std::unique_ptr<MidiLearnToggleButton> learnButton;
    bool learnModeOn = false;
    int assignedCc = -1;
    float textFontHeight = 0.0f;  // 0 keeps the look-and-feel's combo font as it comes

private:
    void initialise();
    void selectItemForStoredValue();
    void applyTextFont();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZEKComboBox)
};
