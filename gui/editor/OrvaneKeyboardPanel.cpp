/*
 * Builds the keyboard drawer page and keeps its arpeggiator section in step with the
 * arpeggiator-enabled parameter. The constructor creates every child through add, which gives
 * ownership to children and shows it, and places each at fixed bounds. A click on the arpeggiator
 * header arrives in actionListenerCallback, which writes the parameter and starts a fade that
 * timerCallback runs. Parameter changes from the editor go to parameterChanged, which enables or
 * disables the controls and sets their alpha directly unless a fade is running. The destructor
 * stops the timer and unregisters every listener before any child is deleted.
 */
#include "gui/editor/OrvaneKeyboardPanel.h"

#include "framework/ModuleParameters.h"
#include "gui/editor/KeyboardComponent.h"
#include "gui/editor/ModuleAreaSlots.h"
#include "gui/editor/ZEKKFEditor.h"
#include "gui/framework/OrvaneKnob.h"
#include "gui/framework/OrvaneLabel.h"
#include "gui/framework/OrvaneSlider.h"
#include "gui/framework/OrvaneSyncSlider.h"
#include "gui/framework/OrvaneToggleButton_V2.h"
#include "gui/framework/ZEK3dButton.h"
#include "gui/framework/ZEKComboBox.h"
#include "gui/framework/ZEKEditorInterface.h"
#include "gui/framework/ZEKPalette.h"
#include "gui/slots/ModuleControlComponentSimple.h"

namespace
{
namespace arp = ArpeggiatorParameter;
namespace kf = KeyboardFollowParameter;
// Flat parameter indices, computed at compile time from module and parameter ids, through which
// each control reads and writes its value in the editor.
constexpr int modeIndex = getParameterIndex (ModuleId::arpeggiator, arp::Mode);
constexpr int rateIndex = getParameterIndex (ModuleId::arpeggiator, arp::Rate);
constexpr int syncIndex = getParameterIndex (ModuleId::arpeggiator, arp::Sync);
constexpr int lengthIndex = getParameterIndex (ModuleId::arpeggiator, arp::NoteLength);
constexpr int shiftIndex = getParameterIndex (ModuleId::arpeggiator, arp::Shift);
constexpr int swingIndex = getParameterIndex (ModuleId::arpeggiator, arp::Swing);
constexpr int holdIndex = getParameterIndex (ModuleId::arpeggiator, arp::Hold);
constexpr int glide1Index = getParameterIndex (ModuleId::noteKeyboardFollow, kf::Glide1_Time);
constexpr int glide2Index = getParameterIndex (ModuleId::noteKeyboardFollow, kf::Glide2_Time);
constexpr int bendIndex = getParameterIndex (ModuleId::noteKeyboardFollow, kf::PitchWheelAmount);

const auto accent = ZEKPalette::colour (ZEKPalette::accent);
const auto dimText = ZEKPalette::colour (ZEKPalette::dimText);
const juce::Justification centredLeft = juce::Justification::centredLeft;
const juce::Justification centred = juce::Justification::centred;
const juce::Justification centredTop = juce::Justification::centredTop;
} // namespace

// Every child is created through this helper. children owns the object, so the other members are
// plain pointers that stay valid until the destructor empties children.
template <typename T, typename... Args>
T* OrvaneKeyboardPanel::add (Args&&... args)
{
    auto* c = new T (std::forward<Args> (args)...);
    children.add (c);
    addAndMakeVisible (c);
    return c;
}

OrvaneKeyboardPanel::OrvaneKeyboardPanel (ZEKEditorInterface* editorInterface)
    : editor (editorInterface)
{
    arpHeader = add<ModuleControlComponentSimple> ("Name", editor, true);
    arpHeader->setTitle ("arpeggiator", true);
    arpHeader->setPosition (49, 2);
    arpHeader->addActionListener (this);

    // Builds a 13-point caption at the given bounds and passes colour and useColour to
    // setCustomColour unchanged. The result is returned so the five arpeggiator captions can be
    // kept in sectionLabels for fading; the other captions are not stored.
    auto label = [this] (const char* name, const char* text, juce::Justification j, juce::Rectangle<int> bounds,
                         juce::Colour colour, bool useColour) {
        auto* l = add<OrvaneLabel> (name, text, j, false, 13.0f);
        l->setBounds (bounds);
        l->setCustomColour (colour, useColour);
        return l;
    };

    // sectionLabels[0..4] are the captions that setArpSectionAlpha fades along with the
    // arpeggiator controls.
    sectionLabels[0] = label ("mode", "mode", centredLeft, { 9, 41, 100, 17 }, juce::Colour (0xFF3E3E3E), false);

    modeBox = add<ZEKComboBox> ("Mode", editor, modeIndex);
    modeBox->setBounds (80, 41, 77, 18);
    modeBox->justification = juce::Justification::left;
    modeBox->setJustificationType (juce::Justification::left);
    // Item ids start at 1, so "as played" is id 1 and "up/down" is id 4.
    modeBox->addItem ("as played", 1);
    modeBox->addItem ("up", 2);
    modeBox->addItem ("down", 3);
    modeBox->addItem ("up/down", 4);

    sectionLabels[1] = label ("rate", "rate", centredLeft, { 9, 66, 98, 10 }, juce::Colours::white, false);
    // The rate slider takes both the rate and the sync index. The sync toggle below also drives
    // syncIndex, so the two controls share that parameter.
    rateSlider = add<OrvaneSyncSlider> ("Rate", editor, rateIndex, syncIndex, accent);
    rateSlider->setBounds (85, 65, 147, 11);

    sectionLabels[2] = label ("note length", "note length", centredLeft, { 9, 88, 98, 15 }, juce::Colours::white, false);
    lengthSlider = add<OrvaneSlider> ("length", editor, lengthIndex, false, 0, accent);
    lengthSlider->setBounds (85, 90, 147, 11);

    sectionLabels[3] = label ("shift", "shift", centredLeft, { 9, 113, 98, 15 }, juce::Colours::white, false);
    shiftSlider = add<OrvaneSlider> ("Shift", editor, shiftIndex, true, 0, accent);
    shiftSlider->setBounds (85, 115, 147, 11);

    sectionLabels[4] = label ("swing", "swing", centredLeft, { 9, 138, 98, 15 }, juce::Colours::white, false);
    swingSlider = add<OrvaneSlider> ("Swing", editor, swingIndex, true, 0, accent);
    swingSlider->setBounds (85, 140, 147, 11);

    holdToggle = add<OrvaneToggleButton_V2> ("On", editor, holdIndex, "hold", "hold");
    holdToggle->setBounds (86, 165, 35, 17);
    syncToggle = add<OrvaneToggleButton_V2> ("sync", editor, syncIndex, "sync", "sync");
    syncToggle->setBounds (120, 165, 35, 17);

    // The keyboard is built before the curve editor because the curve editor is constructed with a
    // pointer to it.
    keyboard = add<KeyboardComponent> (editor);
    keyboard->setBounds (260, 152, 525, 55);
    keyboard->setKeyWidth (7.0f);
    keyboard->setColour (KeyboardComponent::whiteNoteColourId, juce::Colour (0xFFFFFFFF));
    keyboard->setColour (KeyboardComponent::keySeparatorLineColourId, juce::Colour (0xFF959595));

    curveEditor = add<ZEKKFEditor> (keyboard, editor);
    curveEditor->setBounds (259, 0, 529, 150);

    // The keyboard-follow header is also registered with actionListenerCallback, which does not
    // check which header sent a message.
    followHeader = add<ModuleControlComponentSimple> ("Name", editor, false);
    followHeader->setTitle ("keyboard follow", true);
    followHeader->setPosition (846, 2);
    followHeader->addActionListener (this);

    // The keyboard-follow outputs' drag sources, each right after its caption:
    // keyboard 1, keyboard 2 and velocity.
    auto source = [this] (int output, int x) {
        if (editor == nullptr)
            return;
        auto* s = makeKeyboardFollowSource (*editor, output);
        children.add (s);
        addAndMakeVisible (s);
        s->setBounds (x, 50, 26, 26);
    };

    // The sources are placed at x 833, 909 and 985, lined up under the "keyboard 1", "keyboard 2"
    // and "velocity" captions. Velocity uses output index 3 as passed.
    label ("keyb 1", "keyboard 1", centredTop, { 810, 40, 70, 14 }, dimText, true);
    source (0, 833);
    label ("glide 1", "glide 1", centred, { 822, 85, 46, 14 }, dimText, true);
    glide1Knob = add<OrvaneKnob> ("Glide 1", editor, glide1Index, 3, false, accent);
    glide1Knob->placeAt (827, 104);
    resetCurve1 = add<ZEK3dButton> ("reset");
    resetCurve1->useSmallFont();
    resetCurve1->setBounds (829, 163, 35, 17);
    resetCurve1->addListener (this);

    label ("keyb 2", "keyboard 2", centredTop, { 886, 40, 70, 14 }, dimText, true);
    source (1, 909);
    label ("glide 2", "glide 2", centred, { 898, 85, 46, 14 }, dimText, true);
    glide2Knob = add<OrvaneKnob> ("", editor, glide2Index, 3, false, accent);
    glide2Knob->placeAt (903, 104);
    resetCurve2 = add<ZEK3dButton> ("reset");
    resetCurve2->useSmallFont();
    resetCurve2->setBounds (905, 163, 35, 17);
    resetCurve2->addListener (this);

    label ("velocity", "velocity", centred, { 970, 41, 54, 10 }, dimText, true);
    source (3, 985);
    label ("bend range", "bend", centred, { 974, 85, 46, 14 }, dimText, true);
    bendKnob = add<OrvaneKnob> ("Pitch Wheel Amt", editor, bendIndex, 3, true, accent);
    bendKnob->placeAt (979, 104);

    // The panel registers only for the arpeggiator-enabled index, and only when there is an
    // editor. The destructor unregisters under the same condition.
    if (editor != nullptr)
        editor->addParameterListener (arpeggiatorEnabledIndex, this);
}

OrvaneKeyboardPanel::~OrvaneKeyboardPanel()
{
    // The timer is stopped first so that a fade tick cannot reach children while they are being
    // torn down.
    stopTimer();
    if (editor != nullptr)
        editor->removeParameterListener (arpeggiatorEnabledIndex, this);
    resetCurve1->removeListener (this);
    resetCurve2->removeListener (this);
    arpHeader->removeActionListener (this);
    followHeader->removeActionListener (this);

    // Last added first; each control unregisters from the editor as it goes.
    removeAllChildren();
    for (int i = children.size(); --i >= 0;)
        children.remove (i);
}

juce::Array<juce::Component*> OrvaneKeyboardPanel::getArpeggiatorControls() const
{
    return { syncToggle, modeBox, rateSlider, lengthSlider, shiftSlider, swingSlider, holdToggle };
}

void OrvaneKeyboardPanel::setValuePopupParent (bool show, juce::Component* parent)
{
    curveEditor->setPopupSettings (show, parent);
    // The four sliders and three knobs are each addressed as ZEKKnob so the same two popup fields
    // can be set on all of them, matching the curve editor's setting.
    for (ZEKKnob* k : { (ZEKKnob*) rateSlider, (ZEKKnob*) lengthSlider, (ZEKKnob*) shiftSlider, (ZEKKnob*) swingSlider,
                        (ZEKKnob*) glide1Knob, (ZEKKnob*) glide2Knob, (ZEKKnob*) bendKnob })
    {
        k->showValuePopup = show;
        k->valuePopupParent = parent;
    }
}

void OrvaneKeyboardPanel::buttonClicked (juce::Button* button)
{
    // Reset 1 resets curve 0 and reset 2 resets curve 1; any other button is ignored.
    if (button == resetCurve1)
        curveEditor->resetCurve (0);
    else if (button == resetCurve2)
        curveEditor->resetCurve (1);
}

void OrvaneKeyboardPanel::actionListenerCallback (const juce::String& message)
{
    if (editor == nullptr)
        return;

    // Only "buttonOn" and "buttonOff" do anything; all other messages, and every message when
    // there is no editor, are ignored.
    if (message == "buttonOn")
    {
        editor->setParameter (arpeggiatorEnabledIndex, 1.0f);
        // startArpFade restarts from the far end (0 or 1). Any alpha that parameterChanged set
        // because of setParameter is therefore replaced by the fade.
        startArpFade (true);
    }
    else if (message == "buttonOff")
    {
        editor->setParameter (arpeggiatorEnabledIndex, 0.0f);
        startArpFade (false);
    }
}

void OrvaneKeyboardPanel::startArpFade (bool on)
{
    arpFadeTarget = on;
    // The fade always begins at the opposite extreme of its target, not at the current alpha. A
    // switch made halfway through a fade therefore jumps first.
    arpAlpha = on ? 0.0f : 1.0f;
    startTimer (fadeIntervalMs);
    arpFading = true;
}

void OrvaneKeyboardPanel::timerCallback()
{
    if (arpFadeTarget)
    {
        // Each 2 ms tick moves alpha by 0.5. Switching on from 0 gives 0.5 on the first tick and
        // 1.0 on the second, and the second tick stops the timer, so a fade takes two ticks.
        arpAlpha += 0.5f;
        if (arpAlpha >= 1.0f)
        {
            stopTimer();
            arpFading = false;
            setArpSectionAlpha (true, 1.0f);
        }
        else
        {
            // setArpSectionAlpha also writes arpAlpha, so the next tick continues from this value.
            setArpSectionAlpha (true, arpAlpha);
        }
    }
    else
    {
        // This mirrors the fade-in: 1.0, then 0.5, then 0.0, where the fade stops and the section
        // is left fully transparent.
        arpAlpha -= 0.5f;
        if (arpAlpha <= 0.0f)
        {
            stopTimer();
            arpFading = false;
            setArpSectionAlpha (true, 0.0f);
        }
        else
        {
            setArpSectionAlpha (true, arpAlpha);
        }
    }
}

void OrvaneKeyboardPanel::setArpSectionAlpha (bool repaintNow, float alpha)
{
    // This is the single place both fades and snaps store alpha, so getArpAlpha always reports
    // what was last applied.
    arpAlpha = alpha;

    for (auto* l : sectionLabels)
    {
        l->setModuleAlpha (alpha);
        if (repaintNow)
            l->repaint();
    }

    syncToggle->setModuleAlpha (alpha);
    modeBox->setModuleAlpha (alpha);
    rateSlider->setModuleAlpha (alpha);
    lengthSlider->setModuleAlpha (alpha);
    shiftSlider->setModuleAlpha (alpha);
    swingSlider->setModuleAlpha (alpha);
    holdToggle->setModuleAlpha (alpha);
    arpHeader->setModuleAlpha (alpha);

    // The captions were repainted in the loop above. This repaints the seven controls from
    // getArpeggiatorControls, which does not include the header.
    if (repaintNow)
        for (auto* c : getArpeggiatorControls())
            c->repaint();
}

void OrvaneKeyboardPanel::parameterChanged (int index, float normalised, float)
{
    if (index != arpeggiatorEnabledIndex)
        return;

    // A NaN counts as on.
    const bool on = ! (normalised == 0.0f);

    rateSlider->setModuleEnabled (on);
    lengthSlider->setModuleEnabled (on);
    shiftSlider->setModuleEnabled (on);
    swingSlider->setModuleEnabled (on);
    holdToggle->setModuleEnabled (on);
    syncToggle->setModuleEnabled (on);
    modeBox->setModuleEnabled (on);
    arpHeader->setModuleEnabled (on);

    // While a fade runs, it owns alpha and the parameter change here only toggles enablement.
    // Otherwise alpha is set directly to 1 or 0.
    if (! arpFading)
        setArpSectionAlpha (true, on ? 1.0f : 0.0f);
}

void OrvaneKeyboardPanel::refreshParameters()
{
    if (editor == nullptr)
        return;
    // Unlike parameterChanged, this sets alpha without repainting and enables or disables only the
    // header. A zero value gives alpha 0; any other value, including NaN, gives 1.
    const bool on = ! (editor->getParameter (arpeggiatorEnabledIndex) == 0.0f);
    setArpSectionAlpha (false, on ? 1.0f : 0.0f);
    arpHeader->setModuleEnabled (on);
}

void OrvaneKeyboardPanel::paint (juce::Graphics& g)
{
    const int h = getHeight();
    g.setColour (ZEKPalette::colour (ZEKPalette::panelBackground));
    g.fillRoundedRectangle (0.0f, 0.0f, 1054.5f, (float) h, 10.0f);

    g.setColour (juce::Colours::black);
    // The two dividers are drawn with height h - 10, so they are skipped unless that height is at
    // least 1.
    if (h >= 11)
    {
        g.fillRect (252, 5, 1, h - 10);
        g.fillRect (797, 5, 1, h - 10);
    }
    // This filled rectangle is drawn at fixed coordinates whatever the panel's height.
    g.fillRect (95, 165, 30, 17);
}
