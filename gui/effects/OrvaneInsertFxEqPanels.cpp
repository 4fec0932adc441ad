/*
 * Builds the two equaliser panels the same way: the mix and out frame, a response display over the
 * band area, then a caption and a drop zone per entry of the panel's bands table. The display is
 * given the insert slot number, 1 or 2, while the sliders get set-specific rows and the zones the
 * panel's identifier. setValuePopupParent reaches the column sliders, every band zone and the
 * display.
 */
#include "gui/effects/OrvaneInsertFxEqPanels.h"

#include "gui/effects/OrvaneInsertFxFrame.h"
#include "gui/effects/ZEKParamEQ.h"
#include "gui/effects/ZEKShelvingEQ.h"
#include "gui/framework/OrvaneInsertFxSlider.h"
#include "gui/framework/OrvaneLabel.h"
#include "gui/slots/ConnectionTarget.h"

using insertfx::rowFor;

namespace
{
// Band i gets a 40 px caption at band.captionX, y 83, and an 11 px zone at band.zoneX, y 82, bound
// to band.input with slot 0; zones[i] keeps the zone so setZonePopups can reach all N later.
template <size_t N>
void buildBandZones (OrvaneModuleComponent& panel, const std::array<insertfx::BandZone, N>& bands,
                     std::array<ConnectionTarget*, N>& zones)
{
    for (size_t i = 0; i < N; ++i)
    {
        const auto& band = bands[i];
        auto* label = new OrvaneLabel (band.captionName, band.captionText, juce::Justification::centredLeft, false, 13.0f);
        panel.addAndMakeVisible (label);
        label->setBounds (band.captionX, 83, 40, 12);
        panel.addFadeComponent (label);

        auto* zone = new ConnectionTarget (panel.owner, panel.identifier, band.input, 0);
        panel.addAndMakeVisible (zone);
        zone->setBounds (band.zoneX, 82, 11, 11);
        zone->setPopupSide (2);
        panel.addFadeComponent (zone);
        zones[i] = zone;
    }
}

template <size_t N>
void setZonePopups (std::array<ConnectionTarget*, N>& zones, bool enabled, juce::Component* parent)
{
    // Expects every entry filled by buildBandZones.
    for (auto* zone : zones)
    {
        zone->valuePopupEnabled = enabled;
        zone->valuePopupParent = parent;
    }
}

// The displays know their set by insert slot number, not by module id.
int insertSlotOf (int moduleId, int setOneModule) { return moduleId == setOneModule ? 1 : 2; }
} // namespace

// Fields are caption name, caption text, caption x, zone x and input; each zone sits 19 px right
// of its caption (12 to 31) and captions step by 45 px. Inputs do not follow table order: F1 1, F2
// 2, Q1 3, Q2 4, G1 5, G2 6.
const std::array<insertfx::BandZone, 6> ParamEqModule::bands { {
    { "F1", "F1", 12, 31, 1 },
    { "G1", "G1", 57, 76, 5 },
    { "Q1", "Q1", 102, 121, 3 },
    { "F2", "F2", 147, 166, 2 },
    { "G2", "G2", 192, 211, 6 },
    { "Q2", "Q2", 237, 256, 4 },
} };

// Captions step by 73 px with each zone 26 px to the right; inputs are low f 1, high f 2, low g 3,
// high g 4.
const std::array<insertfx::BandZone, 4> ShelvingEqModule::bands { {
    { "low f", "lo f", 11, 37, 1 },
    { "low g", "lo g", 84, 110, 3 },
    { "high f", "hi f", 157, 183, 2 },
    { "high g", "hi g", 230, 256, 4 },
} };

ParamEqModule::ParamEqModule (ZEKEditorInterface* e, int id)
    : OrvaneModuleComponent (e, "parametric eq", "parametric eq", id, true)
{
    insertfx::buildFrame (*this, rowFor (mixRow, setOneModule, id), rowFor (outRow, setOneModule, id),
                          { mixLabel, outLabel, mixSlider, outSlider });

    // An id equal to setOneModule gives slot 1; any other id gives slot 2.
    eqDisplay = new ZEKParamEQ (owner, insertSlotOf (id, setOneModule));
    addAndMakeVisible (eqDisplay);
    // The display spans x 13 to 271, past x 266, so paint leaves out the divider there.
    eqDisplay->setBounds (13, 31, 258, 47);
    addFadeComponent (eqDisplay);

    // Built after the display, so the captions and zones are later children and paint above it.
    buildBandZones (*this, bands, bandTargets);
}

ParamEqModule::~ParamEqModule()
{
    deleteAllChildren();  // last child first, the display among them
}

// With false only the divider at x 308.75 is drawn.
void ParamEqModule::paint (juce::Graphics& g) { insertfx::paintDividers (g, moduleEnabled, false); }

void ParamEqModule::setValuePopupParent (bool enabled, juce::Component* parent)
{
    insertfx::setSliderPopups (mixSlider, outSlider, enabled, parent);
    setZonePopups (bandTargets, enabled, parent);
    eqDisplay->valuePopupEnabled = enabled;
    eqDisplay->valuePopupParent = parent;
}

ShelvingEqModule::ShelvingEqModule (ZEKEditorInterface* e, int id)
    : OrvaneModuleComponent (e, "shelving eq", "shelving eq", id, true)
{
    insertfx::buildFrame (*this, rowFor (mixRow, setOneModule, id), rowFor (outRow, setOneModule, id),
                          { mixLabel, outLabel, mixSlider, outSlider });

    eqDisplay = new ZEKShelvingEQ (owner, insertSlotOf (id, setOneModule));
    addAndMakeVisible (eqDisplay);
    eqDisplay->setBounds (13, 31, 258, 47);
    addFadeComponent (eqDisplay);

    buildBandZones (*this, bands, bandTargets);
}

ShelvingEqModule::~ShelvingEqModule()
{
    deleteAllChildren();  // last child first, the display among them
}

void ShelvingEqModule::paint (juce::Graphics& g) { insertfx::paintDividers (g, moduleEnabled, false); }

void ShelvingEqModule::setValuePopupParent (bool enabled, juce::Component* parent)
{
    insertfx::setSliderPopups (mixSlider, outSlider, enabled, parent);
    setZonePopups (bandTargets, enabled, parent);
    eqDisplay->valuePopupEnabled = enabled;
    eqDisplay->valuePopupParent = parent;
}
