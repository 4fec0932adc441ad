/*
 * Gives every browser dialog its focus handling, its closing on an outside press, its name check
 * and its shared styling. The component is not focusable itself but acts as a focus container.
 * takeFocusOnce is reached from both visibility and parent changes, and grabs the focus the first
 * time the dialog is showing, whichever event comes last. A press outside the box sends the close
 * action to the main panel. The style helpers take fonts from the default font manager and colours
 * from the palette's accent.
 */
#include "gui/browser/BrowserDialog.h"

#include "gui/browser/BrowserActions.h"
#include "gui/framework/ZEKFontManager.h"
#include "gui/framework/ZEKPalette.h"

BrowserDialog::BrowserDialog()
{
    setWantsKeyboardFocus (false);
    // Its own traversal, so its first field is found (the editor's finds none).
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);
}

void BrowserDialog::visibilityChanged()
{
    takeFocusOnce();
}

void BrowserDialog::parentHierarchyChanged()
{
    takeFocusOnce();
}

void BrowserDialog::takeFocusOnce()
{
    // Both hooks can fire before the dialog is showing, and can fire again later. focusTaken turns
    // every call after the first grab into a no-op, so focus the user moved is not taken back.
    if (focusTaken || ! isShowing())
        return;
    focusTaken = true;
    // The first field that wants the focus gets it; in a confirmation, which
    // has none, the window keeps it.
    grabKeyboardFocus();
}

void BrowserDialog::mouseDown (const juce::MouseEvent& e)
{
    // A press inside the box does nothing here.
    if (isOutsideBox (e.getPosition()))
        sendActionMessage (BrowserActions::closeCurrentWindow);
}

bool BrowserDialog::hasRefusedCharacter (const juce::String& name)
{
    // Any one of these characters anywhere in the name refuses it; for example, "My.Bank" is
    // refused.
    return name.containsAnyOf ("*.\"/\\[]:;|=,");
}

juce::String BrowserDialog::acceptedName (const juce::TextEditor& editor, OrvaneLabel& message)
{
    const auto name = editor.getText();
    // An empty name passes this check and comes back empty, with no message set.
    if (! hasRefusedCharacter (name))
        return name;
    message.setText ("Invalid character used", juce::dontSendNotification);
    return {};
}

juce::Font BrowserDialog::textFont (float height)
{
    return getDefaultFontManager().getLabelFont().withHeight (height).withExtraKerningFactor (0.01f);
}

void BrowserDialog::styleButton (ZEK2dButton& button)
{
    const auto accent = ZEKPalette::colour (ZEKPalette::accent);
    button.normalColour = accent;
    // Both states use the same accent with brightness set outright, so hover (0.7) shows darker
    // than press (0.9).
    button.overColour = accent.withBrightness (0.7f);
    button.downColour = accent.withBrightness (0.9f);
    button.outlineColour = juce::Colour (0x00000000);
    button.textColour = juce::Colour (0xFF000000);
    button.fontHeight = 14.0f;
    button.useKerning = true;
    button.kerning = 0.01f;
    button.textOffsetX = 1;
}

void BrowserDialog::styleNameEditor (juce::TextEditor& editor, float fontHeight, int maxLength)
{
    // Caps the editor's text at maxLength characters; AddBankDialog passes 32.
    editor.setInputRestrictions (maxLength);
    editor.setFont (getDefaultFontManager().getLabelFont().withHeight (fontHeight));
    editor.setColour (juce::TextEditor::backgroundColourId, juce::Colour (fieldColour));
    // The outline, focused outline and shadow are made fully transparent, leaving only the
    // background fill.
    editor.setColour (juce::TextEditor::outlineColourId, juce::Colour (0x00000000));
    editor.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0x00000000));
    editor.setColour (juce::TextEditor::shadowColourId, juce::Colour (0x00000000));
    editor.setColour (juce::TextEditor::textColourId, ZEKPalette::colour (ZEKPalette::accent));
}

void BrowserDialog::styleMessageLabel (OrvaneLabel& label, float fontHeight)
{
    label.fontHeight = fontHeight;
    label.setFont (getDefaultFontManager().getLabelFont().withHeight (fontHeight));
    label.setCustomColour (ZEKPalette::colour (ZEKPalette::accent), true);
    label.setJustificationType (juce::Justification::centred);
}

void BrowserDialog::paintDimming (juce::Graphics& g)
{
    // A partly transparent fill over the whole component darkens what lies beneath without hiding
    // it.
    g.fillAll (juce::Colour (dimColour));
}
