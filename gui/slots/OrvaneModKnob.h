#pragma once

// The control of a modulatable parameter: a bound knob with one to three
// drop zones in a row under it, one per connection slot of the parameter's
// modulation input. It only assembles and places them and passes the
// panel's fade and enabled state on to all of them.

#include "gui/framework/ZEKComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class ConnectionTarget;
class ModuleIdentifierBase;
class OrvaneKnob;
class ZEKEditorInterface;

class OrvaneModKnob : public juce::Component, public ZEKComponent
{
public:
    // The plain form; style 0, 2 or 3 (another style is a programming error
    // and builds style 3); any zone count but 1 or 2 gives three.
    OrvaneModKnob (const juce::String& label, ZEKEditorInterface* owner, int parameterIndex,
                   ModuleIdentifierBase* module, int inputIndex, int knobStyle, int numberOfZones, bool bipolar,
                   juce::Colour colour);

    // The tempo-sync form: style 3, unipolar, the knob follows the sync parameter.
    OrvaneModKnob (const juce::String& label, ZEKEditorInterface* owner, int rateParameterIndex,
                   int syncParameterIndex, ModuleIdentifierBase* module, int inputIndex, int numberOfZones,
                   juce::Colour colour);

    ~OrvaneModKnob() override;

    // Bounds at (x, y) with the style's size; the knob and the zones inside.
    void placeAt (int x, int y);

    void paint (juce::Graphics&) override {}

    // Unless locked: to the knob and each zone; the own values stay.
    void setModuleAlpha (float alpha) override;
    void setModuleEnabled (bool on) override;

    static int widthForStyle (int style) noexcept { return style == 0 ? 46 : 56; }
    static constexpr int height = 56;
    static int normalisedZoneCount (int requested) noexcept { return requested == 1 || requested == 2 ? requested : 3; }

    // The x of zone `slot` among `count` in a control `width` wide.
    static int zoneX (int count, int slot, int width) noexcept;

    int knobStyle = 3;
    OrvaneKnob* knob = nullptr;                       // child, owned
    std::array<ConnectionTarget*, 3> targets {};      // children, owned
    int numTargets = 1;
    ZEKEditorInterface* const owner;

private:
    void makeTargets (ModuleIdentifierBase* module, int inputIndex);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvaneModKnob)
};
