#pragma once

// What the master-effect tests share: the nine panels' controls as a table
// (set-1 rows), and the "effects" page on the real processor inside the
// stand-in main panel, with LFO 1's dot below it for real drops.

#include "engine/OrvaneSynthesizer.h"
#include "gui/effects/OrvaneMasterFxPanel.h"
#include "gui/effects/OrvaneMasterFxSlot.h"
#include "gui/slots/ConnectionTarget.h"
#include "presets/OrvanePresetManager.h"
#include "tests/support/gui/DesktopHost.h"
#include "tests/support/gui/InputDriver.h"
#include "tests/support/gui/RealProcessorFixture.h"
#include "tests/support/gui/SlotsDragHelpers.h"
#include "tests/support/gui/SlotsTestPanels.h"

#include <memory>
#include <string>
#include <vector>

namespace masterfx
{
enum class Kind
{
    caption,
    captionLeft,
    modKnob,
    bipolarKnob,
    syncKnob,
    plainKnob,
    timeSlider,
    driveSlider,
    zones,
    syncToggle,
    shapeSelector,
    stageSelector
};

// One row of a panel's table. `bounds` holds the bounds, or for a
// modulatable knob its place (x, y); for slider zones the first zone's
// (x, y). Parameters are set-1 rows (-1: none); `sync` the sync row of a
// time slider or tempo-sync knob.
struct Control
{
    Kind kind;
    const char* name;
    int parameter;
    juce::Rectangle<int> bounds;
    int input = -1;
    int side = 0;
    int sync = -1;
};

struct Effect
{
    const char* name;          // display name
    int mix, out;              // set-1 rows
    int mixInput, outInput;
    std::vector<Control> controls;
};

// The nine effects in menu order.
const std::vector<Effect>& effects();

constexpr int firstSlotId = 17;
inline int moduleOf (int set, int k) { return 59 + 11 * set + k; }
inline int rowIn (int set, int set1Row) { return set1Row < 0 ? -1 : set1Row + 64 * set; }

// (set, effect) pairs as test parameters.
struct SetEffect
{
    int set;
    int effect;
};
std::vector<SetEffect> allSetEffects();
std::string setEffectName (const ::testing::TestParamInfo<SetEffect>& info);

// A drop zone as the panel's table says it must be.
struct ZoneKey
{
    int input, slot, side;
    std::string text() const;
};
std::vector<ZoneKey> expectedZones (const Effect& effect);

// Every drop zone of a panel in child order (a knob's zones in slot order).
std::vector<ConnectionTarget*> zonesOf (juce::Component& panel);

// The real processor, the page inside the stand-in main panel on the
// desktop, LFO 1's dot under it.
class PageFixture : public guitest::RealProcessorFixture
{
protected:
    static constexpr int lfo1 = 46;

    void buildPage();
    void TearDown() override;

    OrvanePresetManager& library() { return real.library(); }
    OrvaneSynthesizer& synth() { return *editor().getSynthesizer(); }
    OrvaneMasterFxSlot& slot (int set) { return *page->getSlot (set); }

    // Chooses effect k in the set's slot through the library, switched on.
    OrvaneModuleComponent& choose (int set, int k, bool on = true);

    // Drags LFO 1's dot onto the zone with real events and drops it.
    void dropOn (ConnectionTarget& zone);
    bool hasLfoConnection (int module, int input, int slot);

    std::unique_ptr<guitest::StandInMainPanel> main;
    std::unique_ptr<OrvaneMasterFxPanel> page;
    std::unique_ptr<guitest::SourcesPanel> sources;
    std::unique_ptr<guitest::DesktopHost> host;
    guitest::InputDriver mouse;
};
} // namespace masterfx
