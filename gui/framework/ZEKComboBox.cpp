/*
 * Serves as a drop-down either bound to a parameter or unbound. The unbound constructor only
 * initialises the box. The bound one listens to its own selection and registers with the editor
 * for the parameter. A choice goes through comboBoxChanged as a fraction to the editor. The
 * store's echo then arrives in parameterChanged, which selects the matching item without
 * notification. Learn mode places an overlay button that resized keeps over the whole box.
 */
#include "gui/framework/ZEKComboBox.h"

#include "BinaryData.h"
#include "gui/framework/AlphaByte.h"
#include "gui/framework/WidgetLearnOverlay.h"
#include "gui/framework/WidgetValues.h"
#include "gui/framework/ZEKEditorInterface.h"
#include "gui/framework/ZEKFontManager.h"
#include "gui/framework/ZEKPalette.h"

#include <cmath>

ZEKComboBox::ZEKComboBox (const juce::String& name, bool arrows)
    : juce::ComboBox (name), arrowOnly (arrows)
{
    initialise();
}

ZEKComboBox::ZEKComboBox (const juce::String& name, ZEKEditorInterface* e, int index)
    : juce::ComboBox (name), editor (e), parameterIndex (index), isBound (true), arrowOnly (true)
{
    addListener (this);
    initialise();
    editor->addParameterListener (parameterIndex, this);
    parameterInfo = widgetlearn::findInfo (editor, parameterIndex);
}

void ZEKComboBox::initialise()
{
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
    setJustificationType (juce::Justification (justification));
    arrowImage = juce::ImageCache::getFromMemory (BinaryData::arrowDown_png, BinaryData::arrowDown_pngSize);
}

ZEKComboBox::~ZEKComboBox()
{
    // Removes the learn overlay first, before the listeners are taken down.
    learnButton.reset();
    // An unbound box never registered, so there is nothing to remove.
    if (isBound)
    {
        removeListener (this);
        editor->removeParameterListener (parameterIndex, this);
    }
}

int ZEKComboBox::itemIdForValue (float value, int items) noexcept
{
    if (items <= 0)
        return 0;
    // The clamp to -1..2 keeps the product small before rounding. For example, four items and
    // value 0.5 give a product of 1.5, which rounds to 2 and yields id 3.
    const float product = (float) (items - 1) * (float) widgetvalues::clamped (value, -1.0, 2.0);
    // Ties go to even, as the FPU rounds: 0.5 -> 0, 1.5 -> 2, 2.5 -> 2.
    const int t = (int) std::nearbyint ((double) product);
    // jlimit pins values outside 0..1 to the first or last item. Ids start at 1.
    return juce::jlimit (0, items - 1, t) + 1;
}

void ZEKComboBox::comboBoxChanged (juce::ComboBox*)
{
    if (! isBound)
        return;
    const int id = getSelectedId();
    const int n = getNumItems();
    // Nothing to send without a choice between two items at least.
    if (n < 2 || id < 1)
        return;
    // With 3 items, id 2 sends (2 - 1) / (3 - 1) = 0.5.
    editor->setParameter (parameterIndex, (float) (id - 1) / (float) (n - 1));
}

void ZEKComboBox::selectItemForStoredValue()
{
    const int id = itemIdForValue (editor->getParameter (parameterIndex), getNumItems());
    // An id of 0 means the box has no items, so the current selection stays.
    if (id > 0)
        setSelectedId (id, juce::dontSendNotification);
}

void ZEKComboBox::refreshParameters()
{
    if (isBound)
        selectItemForStoredValue();
}

void ZEKComboBox::parameterChanged (int, float, float)
{
    if (! isBound)
        return;
    // Selecting without notification keeps comboBoxChanged from sending the value back to the
    // store.
    selectItemForStoredValue();
    repaint();
}

void ZEKComboBox::midiLearnModeChanged (bool on)
{
    if (isBound)
        widgetlearn::setLearnMode (on, learnButton, learnModeOn, *this, editor, parameterIndex, assignedCc, parameterInfo);
}

void ZEKComboBox::midiCcAssigned (int, int cc, bool repaint)
{
    assignedCc = cc;
    widgetlearn::showController (learnButton.get(), cc, repaint);
}

void ZEKComboBox::midiCcRemoved (int, int, bool repaint)
{
    assignedCc = -1;
    widgetlearn::showController (learnButton.get(), -1, repaint);
}

void ZEKComboBox::refreshMidiCcAssignments()
{
    if (! isBound)
        return;
    assignedCc = widgetlearn::currentController (editor, parameterIndex);
    widgetlearn::showController (learnButton.get(), assignedCc, true);
}

void ZEKComboBox::setModuleAlpha (float alpha)
{
    ZEKComponent::setModuleAlpha (alpha);
    // Maps the fade into 0.1..0.7, so alpha 1 gives 0.7 and alpha 0 gives 0.1, and the text never
    // vanishes.
    const float a = (float) ((double) alpha * 0.6 + 0.1);
    setColour (juce::ComboBox::textColourId, ZEKPalette::colour (ZEKPalette::labelText).withAlpha (alphaByte (a)));
}

void ZEKComboBox::mouseEnter (const juce::MouseEvent& e)
{
    isMouseOver = true;
    juce::ComboBox::mouseEnter (e);
    repaint();
}

void ZEKComboBox::mouseExit (const juce::MouseEvent& e)
{
    isMouseOver = false;
    juce::ComboBox::mouseExit (e);
    repaint();
}

void ZEKComboBox::mouseDown (const juce::MouseEvent& e)
{
    // The control page shows the address before the pop-up takes the mouse.
    widgetlearn::sendOscName (editor, parameterInfo);
    juce::ComboBox::mouseDown (e);
}

void ZEKComboBox::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    const int iw = arrowImage.getWidth();
    const int ih = arrowImage.getHeight();

    if (arrowOnly)
    {
        // In arrow-only mode just the tinted arrow is painted. The disabled colour takes
        // precedence over hover.
        juce::Colour brush (0xFF9B9B9B);
        if (! moduleEnabled)
            brush = juce::Colour (0xFF2F2F2F);
        else if (isMouseOver)
            brush = juce::Colour (0xFFD1D1D1);
        g.setColour (brush);
        if (arrowImage.isValid())
            g.drawImage (arrowImage, w + 12 - iw + arrowOffset, 5, iw / 2, ih / 2, 0, 0, iw, ih, true);
        return;
    }

    juce::Path outline;
    outline.addRoundedRectangle (0.0f, 0.0f, (float) w, (float) h, 6.5f, 6.5f, true, true, true, true);
    // The outline is scaled to fit only when the box has a size.
    if (w > 0 && h > 0)
        outline.applyTransform (outline.getTransformToScaleToFit (0.0f, 0.0f, (float) w, (float) h, true));
    g.setColour (isMouseOver ? juce::Colours::white.withAlpha ((juce::uint8) 0x33)
                             : ZEKPalette::colour (ZEKPalette::controlBackground));
    g.strokePath (outline, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));

    g.setColour (isMouseOver ? ZEKPalette::colour (ZEKPalette::text) : ZEKPalette::colour (ZEKPalette::idleText));
    if (arrowImage.isValid())
        g.drawImage (arrowImage, w + 2 - iw, 7, iw / 2, ih / 2, 0, 0, iw, ih, true);
}

void ZEKComboBox::resized()
{
    juce::ComboBox::resized();
    if (learnButton != nullptr)
        learnButton->setBounds (getLocalBounds());
    // Runs after the base class has positioned the label, so this font replaces the
    // look-and-feel's.
    applyTextFont();
}

void ZEKComboBox::applyTextFont()
{
    // A height of zero or less leaves the label font as the look-and-feel set it.
    if (textFontHeight <= 0.0f)
        return;
    // The look-and-feel sets the label's font when it positions it; ours goes on top.
    for (auto* child : getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            label->setFont (getDefaultFontManager().getComboBoxFont().withHeight (textFontHeight));
}
