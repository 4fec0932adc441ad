/*
 * Builds the formant filter panel: the shared mix and out columns first, then the shape fader,
 * three vowel boxes and three drop zones for the fader's modulation input, each put in the fade
 * list as it is made. Every bound control gets its set-1 row when the module id is the set-1
 * module and the set-2 row otherwise, through rowFor. The destructor frees all of these children
 * with deleteAllChildren. setValuePopupParent hands the bubble flag and parent to the column
 * sliders, the zones and the fader.
 */
#include "gui/effects/MouthFilterModule.h"

#include "gui/effects/OrvaneInsertFxFrame.h"
#include "gui/framework/OrvaneInsertFxSlider.h"
#include "gui/framework/OrvaneLabel.h"
#include "gui/framework/OrvaneSlider.h"
#include "gui/framework/ZEKComboBox.h"
#include "gui/framework/ZEKPalette.h"
#include "gui/slots/ConnectionTarget.h"

using insertfx::rowFor;

namespace
{
// A vowel box is 40 px wide: the look-and-feel keeps 30 px of a combo box
// for its arrow, which would leave the vowel no room. The vowel takes the
// whole box, centred; the small arrow is drawn at the right edge over it.
class VowelBox : public ZEKComboBox
{
public:
    using ZEKComboBox::ZEKComboBox;

    void resized() override
    {
        // The base lays out its children first, arrow space included; only after that can the loop
        // stretch every child label over the whole box.
        ZEKComboBox::resized();
        for (auto* child : getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                label->setBounds (getLocalBounds());
    }
};
} // namespace

MouthFilterModule::MouthFilterModule (ZEKEditorInterface* e, int id)
    : OrvaneModuleComponent (e, "mouth filter", "mouth filter", id, true)
{
    insertfx::buildFrame (*this, rowFor (mixRow, setOneModule, id), rowFor (outRow, setOneModule, id),
                          { mixLabel, outLabel, mixSlider, outSlider });

    shapeFader = new OrvaneSlider ("shape fader", owner, rowFor (faderRow, setOneModule, id), true,
                                   juce::Slider::LinearHorizontal, ZEKPalette::colour (ZEKPalette::accent));
    addAndMakeVisible (shapeFader);
    shapeFader->setBounds (13, 58, 228, 10);
    addFadeComponent (shapeFader);

    const juce::StringArray vowels { "ah", "ee", "oh", "uh", "eu" };
    const int boxX[3] = { 7, 106, 205 };
    ZEKComboBox** boxes[3] = { &shapeBox1, &shapeBox2, &shapeBox3 };
    for (int b = 0; b < 3; ++b)
    {
        // Box b binds firstShapeRow + b, so the three shape parameters have to be consecutive rows
        // of the module; the boxes are named shape1 to shape3.
        auto* box = new VowelBox ("shape" + juce::String (b + 1), owner, rowFor (firstShapeRow + b, setOneModule, id));
        addAndMakeVisible (box);
        box->setBounds (boxX[b], 28, 40, 18);
        // Item ids start at 1 because a combo box uses id 0 for no selection: "ah" is id 1 and
        // "eu" is id 5.
        for (int i = 0; i < vowels.size(); ++i)
            box->addItem (vowels[i], i + 1);
        box->setJustificationType (juce::Justification::centred);
        addFadeComponent (box);
        *boxes[b] = box;
    }

    for (int slot = 0; slot < 3; ++slot)
    {
        // All three zones connect to the same input, faderInput; the slot number tells them apart
        // and places them at x 103, 122 and 141.
        auto* zone = new ConnectionTarget (owner, identifier, faderInput, slot);
        addAndMakeVisible (zone);
        zone->setBounds (103 + 19 * slot, 83, 12, 12);
        zone->setPopupSide (2);
        addFadeComponent (zone);
        faderTargets[(size_t) slot] = zone;
    }
}

MouthFilterModule::~MouthFilterModule()
{
    deleteAllChildren();  // last child first
}

// Passing true draws both dividers, the one at x 266 left of the mix column and the one at x
// 308.75.
void MouthFilterModule::paint (juce::Graphics& g) { insertfx::paintDividers (g, moduleEnabled, true); }

void MouthFilterModule::setValuePopupParent (bool enabled, juce::Component* parent)
{
    insertfx::setSliderPopups (mixSlider, outSlider, enabled, parent);
    // Expects all three zones made by the constructor.
    for (auto* zone : faderTargets)
    {
        zone->valuePopupEnabled = enabled;
        zone->valuePopupParent = parent;
    }
    shapeFader->showValuePopup = enabled;
    shapeFader->valuePopupParent = parent;
}
