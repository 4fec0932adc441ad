/*
 * Combines one knob, plain or rate-with-sync, with a row of numTargets connection targets below
 * it. placeAt lays out the whole group for the knob style. setModuleAlpha and setModuleEnabled
 * pass fade and enable state to the knob and every target, unless the group is locked.
 */
#include "gui/slots/OrvaneModKnob.h"

#include "gui/framework/OrvaneKnob.h"
#include "gui/framework/OrvaneSyncKnob.h"
#include "gui/slots/ConnectionTarget.h"

namespace
{
int checkedStyle (int style)
{
    // Any style other than 0, 2 or 3 asserts in debug builds and falls back to 3.
    jassert (style == 0 || style == 2 || style == 3);
    return style == 0 || style == 2 || style == 3 ? style : 3;
}

struct KnobPlace
{
    int x, y, size;
};

KnobPlace knobPlaceFor (int style)
{
    switch (style)
    {
        // Knob position and size inside the component per style: style 0 gives a 26-pixel knob at
        // (9, 4), style 2 a 31-pixel knob at (12, 2), style 3 a 36-pixel knob at (9, 0).
        case 0:  return { 9, 4, 26 };
        case 2:  return { 12, 2, 31 };
        default: return { 9, 0, 36 };
    }
}
} // namespace

OrvaneModKnob::OrvaneModKnob (const juce::String& label, ZEKEditorInterface* e, int parameterIndex,
                              ModuleIdentifierBase* module, int inputIndex, int style, int numberOfZones,
                              bool bipolar, juce::Colour colour)
    : knobStyle (checkedStyle (style)), numTargets (normalisedZoneCount (numberOfZones)), owner (e)
{
    refuseKeyboardFocus (*this);
    knob = new OrvaneKnob (label, owner, parameterIndex, knobStyle, bipolar, colour);
    addAndMakeVisible (knob);
    makeTargets (module, inputIndex);
}

OrvaneModKnob::OrvaneModKnob (const juce::String& label, ZEKEditorInterface* e, int rateParameterIndex,
                              int syncParameterIndex, ModuleIdentifierBase* module, int inputIndex,
                              int numberOfZones, juce::Colour colour)
    : knobStyle (3), numTargets (normalisedZoneCount (numberOfZones)), owner (e)
{
    refuseKeyboardFocus (*this);
    // The sync knob is always built as style 3, matching knobStyle.
    knob = new OrvaneSyncKnob (label, owner, rateParameterIndex, 3, false, colour, syncParameterIndex);
    addAndMakeVisible (knob);
    makeTargets (module, inputIndex);
}

OrvaneModKnob::~OrvaneModKnob()
{
    // The knob and targets are raw child pointers, freed here along with the children.
    deleteAllChildren();
}

void OrvaneModKnob::makeTargets (ModuleIdentifierBase* module, int inputIndex)
{
    for (int i = 0; i < numTargets; ++i)
    {
        targets[(size_t) i] = new ConnectionTarget (owner, module, inputIndex, i);
        addAndMakeVisible (targets[(size_t) i]);
    }
}

// Gives the x of target slot among count targets. For width 54 and count 2, slot 0 is at 27 + 8 =
// 35 and slot 1 at 27 - 19.5 = 7.5, truncated to 7.
int OrvaneModKnob::zoneX (int count, int slot, int width) noexcept
{
    const double w = width;
    double x = 0.0;
    if (count == 1)
        x = w / 2.0 - 5.75;
    else if (count == 2)
        x = slot == 0 ? w / 2.0 + 8.0 : w / 2.0 - 19.5;
    else
        x = slot == 0 ? 8.0 : (slot == 1 ? w / 2.0 - 5.75 : w - 19.5);
    return (int) x;
}

void OrvaneModKnob::placeAt (int x, int y)
{
    const int w = widthForStyle (knobStyle);
    setBounds (x, y, w, height);

    const auto place = knobPlaceFor (knobStyle);
    knob->setBounds (place.x, place.y, place.size, place.size);

    for (int i = 0; i < numTargets; ++i)
        targets[(size_t) i]->setBounds (zoneX (numTargets, i, w), 40, 12, 12);
}

void OrvaneModKnob::setModuleAlpha (float alpha)
{
    // A locked group ignores alpha changes, and setModuleEnabled below ignores enable changes the
    // same way.
    if (locked)
        return;
    knob->setModuleAlpha (alpha);
    knob->repaint();
    for (int i = 0; i < numTargets; ++i)
    {
        targets[(size_t) i]->setModuleAlpha (alpha);
        targets[(size_t) i]->repaint();
    }
}

void OrvaneModKnob::setModuleEnabled (bool on)
{
    if (locked)
        return;
    knob->setModuleEnabled (on);
    knob->repaint();
    for (int i = 0; i < numTargets; ++i)
    {
        targets[(size_t) i]->setModuleEnabled (on);
        targets[(size_t) i]->repaint();
    }
}
