/*
 * Builds the top strip's controls at fixed positions and turns their clicks into calls on the
 * preset library and the editor. The constructor creates each child with a raw new and places it
 * through add, and the destructor deletes those children itself after detaching them, so it first
 * stops the ticks and tears down the preset pop-up. Each press of the name button builds a fresh
 * pop-up, kept in presetMenu, whose callout is reported back through presetCallout. Library change
 * codes refresh the name text, and the display clock's ticks copy the synthesizer's two levels
 * into the meters.
 */
#include "gui/editor/OrvaneToolBar.h"

#include "app/ZEKPresetManagerInterface.h"
#include "engine/ZEKSynthesizerInterface.h"
#include "framework/ModuleParameters.h"
#include "gui/browser/BrowserNotices.h"
#include "gui/browser/PresetBrowserPopup.h"
#include "gui/editor/OrvaneMainPanel.h"
#include "gui/framework/ZEKAudioProcessorEditor.h"
#include "gui/framework/MeterComponent.h"
#include "gui/framework/OrvaneKnob.h"
#include "gui/framework/OrvaneLabel.h"
#include "gui/framework/OrvaneLogoButton.h"
#include "gui/framework/ZEK2dArrowButton.h"
#include "gui/framework/ZEK2dPresetSaveButton.h"
#include "gui/framework/ZEK2dToggleButton.h"
#include "gui/framework/ZEKComboBox.h"
#include "gui/framework/ZEKEditorInterface.h"
#include "gui/framework/ZEKFontManager.h"
#include "gui/framework/ZEKPalette.h"
#include "gui/framework/ZEKPresetButton.h"
#include "presets/ZEKPresetEntry.h"

namespace
{
// The Master knob's index in the flat parameter list, worked out at compile time from the
// synthesizer module and its MasterVolume member.
constexpr int masterVolumeParameter = getParameterIndex (ModuleId::synthesizer,
                                                        SynthesizerModuleParameter::MasterVolume);
constexpr juce::uint32 greyText = 0xFFB2B2B2;
} // namespace

// The listener is attached only for Button subclasses: if constexpr drops the call for labels, the
// combo box and the meters, so listen means nothing for them. The child is returned so one line
// can create, place and store it.
template <typename Child>
Child* OrvaneToolBar::add (Child* child, juce::Rectangle<int> bounds, bool listen)
{
    if constexpr (std::is_base_of_v<juce::Button, Child>)
        if (listen)
            child->addListener (this);
    child->setBounds (bounds);
    addAndMakeVisible (child);
    return child;
}

OrvaneToolBar::OrvaneToolBar (ZEKEditorInterface* editorInterface)
    : editor (editorInterface)
{
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
    // May be null; displayTick then leaves both meters as they are.
    synthesizer = editor->getBridgedSynthesizer();

    logo = add (new OrvaneLogoButton ("logo"), { 15, 6, 160, 24 }, true);
    newButton = add (new ZEK2dPresetSaveButton ("new"), { 115, 13, 35, 22 }, true);
    saveButton = add (new ZEK2dPresetSaveButton ("save"), { 157, 13, 40, 22 }, true);
    saveAsButton = add (new ZEK2dPresetSaveButton ("save as"), { 201, 13, 60, 22 }, true);

    presetButton = new ZEKPresetButton ("preset");
    presetButton->setButtonText (presetNameText (*editor));
    // buttonClicked fires on the press itself, so the pop-up opens on mouse down.
    presetButton->setTriggeredOnMouseDown (true);
    add (presetButton, { 330, 12, 349, 22 }, true);

    // The preset button spans x 330 to 679, so the stacked arrows at 658 to 691 sit over its right
    // end.
    prevButton = add (new ZEK2dArrowButton ("prev", 1), { 658, 14, 33, 11 }, true);
    nextButton = add (new ZEK2dArrowButton ("next", 0), { 658, 24, 33, 11 }, true);

    auto& fonts = getDefaultFontManager();
    channelLabel = new OrvaneLabel ("midi channel", "midi channel", juce::Justification (9), false, 14.0f);
    channelLabel->setFont (fonts.getHeaderFont().withHeight (14.0f));
    channelLabel->setCustomColour (ZEKPalette::colour (ZEKPalette::idleText), true);
    add (channelLabel, { 702, 15, 85, 22 }, false);

    // Item ids are the channel plus one, with "all" as id 1; comboBoxChanged subtracts one, so
    // "all" sends 0 and channel 5 (id 6) sends 5.
    channelBox = new ZEKComboBox ("midi channel", false);
    channelBox->addItem ("all", 1);
    for (int channel = 1; channel <= 16; ++channel)
        channelBox->addItem (juce::String (channel), channel + 1);
    channelBox->setEditableText (false);
    channelBox->setColour (juce::ComboBox::textColourId, ZEKPalette::colour (ZEKPalette::idleText));
    channelBox->setJustificationType (juce::Justification (36));
    // Attached here because add attaches listeners only to buttons.
    channelBox->addListener (this);
    add (channelBox, { 786, 12, 53, 22 }, false);

    learnButton = new ZEK2dToggleButton ("midi learn");
    learnButton->font = fonts.getHeaderFont().withHeight (14.0f);
    learnButton->customTextColours = true;
    learnButton->textOnColour = ZEKPalette::colour (ZEKPalette::accent);
    learnButton->textOffColour = juce::Colour (greyText);
    learnButton->setToggleState (editor->isMidiLearnMode(), juce::dontSendNotification);
    add (learnButton, { 846, 12, 80, 22 }, true);

    masterLabel = new OrvaneLabel ("master", "master", juce::Justification (9), false, 14.0f);
    masterLabel->setFont (fonts.getHeaderFont().withHeight (14.0f));
    masterLabel->setCustomColour (juce::Colour (greyText), true);
    add (masterLabel, { 937, 15, 65, 24 }, false);

    masterKnob = new OrvaneKnob ("Master", editor, masterVolumeParameter, 1, false, juce::Colour (0xFFE4E4E4));
    // Placed with placeAt instead of add, but still a child, so the destructor deletes it with the
    // rest.
    addAndMakeVisible (masterKnob);
    masterKnob->placeAt (988, 6);

    leftMeter = add (new MeterComponent(), { 1022, 9, 40, 12 }, false);
    rightMeter = add (new MeterComponent(), { 1022, 22, 40, 12 }, false);

    // "all" reaches the editor shortly after construction.
    channelBox->setSelectedId (1, juce::sendNotificationAsync);
    // Ticking starts only once both meters exist, since displayTick writes to them without
    // checking.
    startTicking (meterPeriodMs);

    // Registered last: presetManagerChanged writes to presetButton, which must already exist when
    // the library calls back.
    if (auto* library = editor->getPresetManager())
        library->addListener (this);
}

OrvaneToolBar::~OrvaneToolBar()
{
    // Ticks stop before anything else so no displayTick reaches a meter while the children are
    // deleted below.
    stopTicking();
    // The pop-up's callout listens to the library; its menu window is
    // deleted asynchronously, maybe after the library, so it goes now.
    if (presetMenu != nullptr)
        juce::PopupMenu::dismissAllActiveMenus();
    dropPresetCallout();
    presetMenu.reset();
    if (auto* library = editor->getPresetManager())
        library->removeListener (this);

    // The child list is copied before removeAllChildren empties it; the raw pointer members are
    // freed only by this loop.
    auto children = getChildren();
    removeAllChildren();
    for (auto* child : children)
        delete child;
}

// When the callout's parent is a menu item, the item deletes it; otherwise the pointer is just
// cleared. Runs before each new pop-up so presetCallout does not keep pointing at the previous
// menu's callout.
void OrvaneToolBar::dropPresetCallout()
{
    // The item owns the callout; the menu (kept in presetMenu) keeps the item.
    if (presetCallout != nullptr)
        if (auto* item = dynamic_cast<PresetBrowserMenuItem*> (presetCallout->getParentComponent()))
            item->dropCallout();
    presetCallout = nullptr;
}

juce::String OrvaneToolBar::presetNameText (ZEKEditorInterface& editor)
{
    auto* library = editor.getPresetManager();
    auto* current = library != nullptr ? library->getCurrentPreset() : nullptr;
    if (current == nullptr)
        return {};
    // A preset named "Bass" with modified set gives "Bass*".
    return current->name + (current->modified ? "*" : "");
}

void OrvaneToolBar::buttonClicked (juce::Button* button)
{
    // Learn mode follows the button's toggle state as read at the click.
    if (button == learnButton)
    {
        editor->setMidiLearnMode (learnButton->getToggleState());
        learnButton->repaint();
        return;
    }

    if (button == presetButton)
    {
        // A fresh pop-up per press: it shows the library as it is now.
        ++presetPopupRequests;
        dropPresetCallout();
        // build is given &presetCallout so it can record the new callout there; show anchors the
        // menu at the preset button.
        presetMenu = presetbrowserpopup::build (editor, &popupLookAndFeel, &presetCallout);
        presetbrowserpopup::show (*presetMenu, *presetButton, nullptr);
        return;
    }

    // The remaining buttons act on the library; without one their clicks do nothing.
    auto* library = editor->getPresetManager();
    if (library == nullptr)
        return;

    // Buttons are told apart by the names given in the constructor, so a renamed button stops
    // matching here. The logo also has this listener but matches no name, so its clicks fall
    // through.
    const auto name = button->getName();
    if (name == "new")
        library->newPreset();
    else if (name == "save")
    {
        // A preset never saved (a new sound, or a restored one whose preset
        // is gone) has no file to save to: "save" asks for a name as "save
        // as" does, so a click never leaves the sound unsaved without a word.
        // One that stays unsaved keeps its "*", and the browser says why.
        if (library->isCurrentPresetNew())
            sendActionMessage ("open save as window");
        else if (library->savePreset() != SaveResult::saved)
            if (auto* panel = findParentComponentOfClass<OrvaneMainPanel>())
                panel->showPresetNotice (browsernotices::notSaved (library->getCurrentPresetName(), library->getFileProblem()));
    }
    else if (name == "save as")
        sendActionMessage ("open save as window");
    else if (name == "next")
        library->selectNextPreset();
    else if (name == "prev")
        library->selectPreviousPreset();
}

void OrvaneToolBar::comboBoxChanged (juce::ComboBox* combo)
{
    // Id minus one: "all" (id 1) becomes 0, channel 16 (id 17) becomes 16.
    if (combo != nullptr && combo->getName() == "midi channel")
        editor->setMidiChannel (combo->getSelectedId() - 1);
}

void OrvaneToolBar::presetManagerChanged (int code, int)
{
    // Only the current-preset code is handled; the second argument is ignored.
    if (code != PresetLibraryCode::currentPresetChanged)
        return;

    auto* library = editor->getPresetManager();
    // With no current preset the button keeps its old text instead of going blank as
    // presetNameText would make it.
    if (library == nullptr || library->getCurrentPreset() == nullptr)
        return;

    const auto text = presetNameText (*editor);
    // Sets and repaints only when the text differs, so repeated notices cost nothing.
    if (text != presetButton->getButtonText())
    {
        presetButton->setButtonText (text);
        presetButton->repaint();
    }
}

void OrvaneToolBar::displayTick()
{
    if (synthesizer == nullptr)
        return;

    float left = 0.0f, right = 0.0f;
    synthesizer->getLevelMeters (&left, &right);
    leftMeter->setLevel (left);
    rightMeter->setLevel (right);
}
