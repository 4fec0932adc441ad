/*
 * The preset search field: a text editor in a painted pill, plus a clear button that exists only
 * while there is text. Edits in the editor reach textEditorTextChanged, which updates the button
 * and passes the text to each listener. Library notifications reach presetManagerChanged, which
 * copies the library's search text in through setText without notifying, so the library's own text
 * is not echoed back. A click on the clear button empties the editor with notification, and the
 * button is deleted later on the message loop.
 */
#include "gui/browser/Spotlight.h"

#include "app/ZEKPresetManagerInterface.h"
#include "gui/browser/BrowserIcons.h"
#include "gui/framework/ZEKFontManager.h"

Spotlight::Spotlight (ZEKPresetManagerInterface* presetLibrary)
    : library (presetLibrary)
{
    // The component itself and the clear button stay out of focus, so only the editor takes keys.
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
    if (library != nullptr)
        library->addListener (this);

    addAndMakeVisible (editor);
    editor.addListener (this);
    editor.setTextToShowWhenEmpty ("search", juce::Colour (0xFF000000));
    editor.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    editor.setColour (juce::TextEditor::outlineColourId, juce::Colour (0x00000000));
    editor.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0x00000000));
    editor.setColour (juce::TextEditor::shadowColourId, juce::Colour (0x00000000));
    // The editor accepts at most maxLength (35) characters.
    editor.setInputRestrictions (maxLength);
    editor.setFont (getDefaultFontManager().getSearchFont().withHeight (13.0f));
    searchIcon = browsericons::magnifier();
}

Spotlight::~Spotlight()
{
    if (library != nullptr)
        library->removeListener (this);
    editor.removeListener (this);
    clearButton.reset();
}

void Spotlight::addListener (SpotlightListener* listener)
{
    listeners.addIfNotAlreadyThere (listener);
}

void Spotlight::setText (const juce::String& text)
{
    // An equal text is not set again. Passing false means the editor sends no change message, so
    // listeners are not told.
    if (editor.getText() != text)
        editor.setText (text, false);
    updateClearButton (text);
}

void Spotlight::updateClearButton (const juce::String& text)
{
    // The button is created or destroyed only on a change between empty and non-empty, so typing
    // more letters keeps the same button.
    if (text.isEmpty() && clearButton != nullptr)
    {
        clearButton.reset();
        resized();
    }
    else if (text.isNotEmpty() && clearButton == nullptr)
    {
        clearButton = std::make_unique<ZEKDeleteButton> ("Delete");
        clearButton->setWantsKeyboardFocus (false);
        clearButton->setMouseClickGrabsKeyboardFocus (false);
        clearButton->addListener (this);
        addAndMakeVisible (*clearButton);
        resized();
    }
}

void Spotlight::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    if (clearButton != nullptr)
        clearButton->setBounds (w - 18, 4, h - 8, h - 8);
    editor.setBounds (24, 4, w - 44, h - 8);
}

void Spotlight::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    g.setColour (juce::Colour (0xFF919191));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) w, (float) h, (float) (h / 2));
    if (searchIcon.isValid())
    {
        const int iw = searchIcon.getWidth();
        const int ih = searchIcon.getHeight();
        // The icon is drawn at half its pixel size. A 24-pixel icon becomes 12 square, at x = 8
        // and y = h / 2 - 6.
        g.drawImage (searchIcon, 8, h / 2 - iw / 4, iw / 2, ih / 2, 0, 0, iw, ih);
    }
}

void Spotlight::buttonClicked (juce::Button* button)
{
    if (button == nullptr || button != clearButton.get())
        return;
    // Sent with notification, so listeners hear the empty text through textEditorTextChanged.
    editor.setText ({}, true);
    // The button is this call's caller: delete it once the click has unwound.
    auto* gone = clearButton.release();
    gone->setVisible (false);
    // Taken out of the tree and hidden first, so no further event reaches it before the queued
    // delete.
    removeChildComponent (gone);
    juce::MessageManager::callAsync ([gone] { delete gone; });
    resized();
}

void Spotlight::textEditorTextChanged (juce::TextEditor& changed)
{
    if (&changed != &editor)
        return;
    const auto text = editor.getText();
    updateClearButton (text);
    // Listeners are told in the order they were added, all with the same text.
    for (int i = 0; i < listeners.size(); ++i)
        listeners.getUnchecked (i)->spotlightTextChanged (text);
}

void Spotlight::presetManagerChanged (int, int)
{
    // Runs on every notification whatever its code, so each field over the library shows the same
    // search text.
    if (library != nullptr)
        setText (library->getSearchText());
}
