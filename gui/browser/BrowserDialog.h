#pragma once

// What the preset, bank and sub-preset dialogs share: an overlay of the
// whole editor area that dims what lies under it, draws a grey box, closes
// on a press outside that box, and takes the keyboard focus once when it
// appears (its first text field gets it). The main panel listens to its
// messages and deletes it on "close current window".

#include "gui/framework/OrvaneLabel.h"
#include "gui/framework/ZEK2dButton.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

class BrowserDialog : public juce::Component, public juce::ActionBroadcaster
{
public:
    static constexpr juce::uint32 dimColour = 0x990A0A0A;
    static constexpr juce::uint32 boxColour = 0xFF484848;
    static constexpr juce::uint32 captionColour = 0xFFF5F5F5;
    static constexpr juce::uint32 fieldColour = 0xFF6B6B6B;

    BrowserDialog();

    void visibilityChanged() override;
    void parentHierarchyChanged() override;
    void mouseDown (const juce::MouseEvent& e) override;

    // Presses that close the dialog (in its own whole-pixel coordinates).
    virtual bool isOutsideBox (juce::Point<int> p) const = 0;

    void close() { sendActionMessage ("close current window"); }

    // The twelve characters no preset, bank or sub-preset name may hold.
    static bool hasRefusedCharacter (const juce::String& name);

    static void styleButton (ZEK2dButton& button);
    static void styleNameEditor (juce::TextEditor& editor, float fontHeight, int maxLength);
    static void styleMessageLabel (OrvaneLabel& label, float fontHeight);
    static juce::Font textFont (float height);

    // The name typed in `editor`; empty when there is none or when it holds a
    // refused character, which `message` then reports.
    static juce::String acceptedName (const juce::TextEditor& editor, OrvaneLabel& message);

protected:
    void paintDimming (juce::Graphics& g);

    // The dimmed editor and the 333 x 129 box at the centre (taller when
    // given), its top-left at (x0, y0), with the caption across its top.
    void paintCaptionedBox (juce::Graphics& g, double x0, double y0, const juce::String& caption,
                            float boxHeight = 129.0f)
    {
        paintDimming (g);
        g.setColour (juce::Colour (boxColour));
        g.fillRect ((float) x0, (float) y0, 333.0f, boxHeight);
        g.setColour (juce::Colour (captionColour));
        g.setFont (textFont (15.0f));
        g.drawText (caption, (int) x0, (int) (y0 + 28), 333, 10, juce::Justification::centred, true);
    }

    // A dialog's two buttons (OK or the action, then Cancel): styled, heard
    // by the listener and shown, in that order.
    void showButtonPair (ZEK2dButton& action, ZEK2dButton& cancel, juce::Button::Listener& listener)
    {
        for (auto* button : { &action, &cancel })
        {
            styleButton (*button);
            button->addListener (&listener);
            addAndMakeVisible (*button);
        }
    }

    // A click on the pair: `action` for the button named `actionName`, a
    // close for Cancel.
    template <typename Action>
    void buttonPairClicked (const juce::Button* button, const char* actionName, Action&& action)
    {
        if (button == nullptr)
            return;
        if (button->getName() == actionName)
            action();
        else if (button->getName() == "Cancel")
            close();
    }

    // The pair side by side about the dialog's centre line, `top` pixels down.
    void placeButtonPair (ZEK2dButton& action, ZEK2dButton& cancel, int top)
    {
        action.setBounds (getWidth() / 2 - 129, top, 114, 25);
        cancel.setBounds (getWidth() / 2 + 15, top, 114, 25);
    }

private:
    void takeFocusOnce();
    bool focusTaken = false;
};
