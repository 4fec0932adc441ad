#include "gui/effects/OrvaneMasterFxPanels.h"

#include "gui/framework/OrvaneKnob.h"
#include "gui/framework/OrvaneLabel.h"
#include "gui/framework/OrvaneSlider.h"
#include "gui/framework/OrvaneSyncSlider.h"
#include "gui/framework/OrvaneToggleButton_V2.h"
#include "gui/framework/ZEKComboBox.h"
#include "gui/slots/ConnectionTarget.h"
#include "gui/slots/OrvaneModKnob.h"
#include "gui/slots/PanelBuilding.h"
#include "gui/slots/ZEKWaveformSelectComponent.h"

namespace
{
// The stage list is narrower than the text area the look-and-feel leaves
// beside the arrow; the number takes the room left of the arrow instead.
class StageSelectorBox final : public ZEKComboBox
{
public:
    using ZEKComboBox::ZEKComboBox;

    void resized() override
    {
        ZEKComboBox::resized();
        for (auto* child : getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                label->setBounds (0, 0, juce::jmax (0, getWidth() - 12), getHeight());
    }
};

// Adds the controls of one panel in table order: each made a visible child,
// placed, and appended to the fade list. Rows are given for set 1 and moved
// into the panel's set here.
struct Builder
{
    OrvaneMasterFxModule& panel;

    int row (int set1Parameter) const { return panel.parameterInSet (set1Parameter); }

    template <typename C>
    C* place (C* control, juce::Rectangle<int> bounds)
    {
        panel.addAndMakeVisible (control);
        control->setBounds (bounds);
        panel.addFadeComponent (control);
        return control;
    }

    OrvaneLabel* caption (const char* text, juce::Rectangle<int> bounds, bool left = false)
    {
        return place (new OrvaneLabel (text, text, left ? juce::Justification::centredLeft : juce::Justification::centred,
                                       false, 13.0f),
                      bounds);
    }

    OrvaneModKnob* modKnob (const char* name, int set1Parameter, int input, juce::Point<int> at, int side,
                            bool bipolar = false)
    {
        auto* knob = panelbuild::addKnob (panel, name, row (set1Parameter), input, 3, 3, bipolar, panelbuild::accent(),
                                          at, side);
        panel.addFadeComponent (knob);
        return knob;
    }

    OrvaneModKnob* syncKnob (const char* name, int set1Rate, int set1Sync, int input, juce::Point<int> at, int side)
    {
        auto* knob = new OrvaneModKnob (name, panel.owner, row (set1Rate), row (set1Sync), panel.identifier, input, 3,
                                        panelbuild::accent());
        panel.addAndMakeVisible (knob);
        knob->placeAt (at.x, at.y);
        for (int i = 0; i < knob->numTargets; ++i)
            knob->targets[(size_t) i]->setPopupSide (side);
        panel.addFadeComponent (knob);
        return knob;
    }

    OrvaneKnob* plainKnob (const char* name, int set1Parameter, int sizeClass, juce::Point<int> at)
    {
        const int d = OrvaneKnob::sizeForClass (sizeClass);
        return place (new OrvaneKnob (name, panel.owner, row (set1Parameter), sizeClass, false, panelbuild::accent()),
                      { at.x, at.y, d, d });
    }

    OrvaneSyncSlider* timeSlider (const char* name, int set1Time, int set1Sync, juce::Point<int> at)
    {
        return place (new OrvaneSyncSlider (name, panel.owner, row (set1Time), row (set1Sync), panelbuild::accent()),
                      { at.x, at.y, 135, 10 });
    }

    // Three 11 x 11 zones 13 pixels apart, opening their pop-ups centred;
    // they join the fade list together once all three stand.
    SliderZones sliderZones (int input, int x, int y)
    {
        SliderZones zones {};
        for (int i = 0; i < 3; ++i)
        {
            auto* zone = new ConnectionTarget (panel.owner, panel.identifier, input, i);
            panel.addAndMakeVisible (zone);
            zone->setBounds (x + 13 * i, y, 11, 11);
            zone->setPopupSide (2);
            zones[(size_t) i] = zone;
        }
        for (auto* zone : zones)
            panel.addFadeComponent (zone);
        return zones;
    }

    OrvaneToggleButton_V2* syncToggle (int set1Sync, juce::Point<int> at)
    {
        return place (new OrvaneToggleButton_V2 ("sync", panel.owner, row (set1Sync)), { at.x, at.y, 35, 17 });
    }

    ZEKWaveformSelectComponent* shapeSelector (int set1Parameter)
    {
        return place (new ZEKWaveformSelectComponent (panel.owner, row (set1Parameter), false), { 9, 41, 35, 65 });
    }

    ZEKComboBox* stageSelector (int set1Parameter)
    {
        auto* box = new StageSelectorBox ("Num Stage", panel.owner, row (set1Parameter));
        for (int i = 1; i <= 6; ++i)
            box->addItem (juce::String (i), i);
        // The items came after the binding: show the stored value now.
        box->refreshParameters();
        return place (box, { 55, 124, 35, 18 });
    }
};
} // namespace

//==============================================================================
PhaserModule::PhaserModule (ZEKEditorInterface* e, int id, int mix, int out)
    : OrvaneMasterFxModule (e, id, "phaser", mix, out, 2, 3)
{
    Builder b { *this };
    shapeSelector = b.shapeSelector (373);
    syncToggle = b.syncToggle (379, { 57, 59 });
    b.caption ("stages", { -6, 126, 70, 12 });
    stageSelector = b.stageSelector (378);
    b.caption ("sweep start", { 86, 31, 96, 10 });
    sweepStartKnob = b.modKnob ("Sweep Start", 375, 4, { 106, 48 }, 2);
    b.caption ("amount", { 106, 127, 56, 10 });
    amountKnob = b.modKnob ("Amount", 374, 5, { 106, 144 }, 1);
    b.caption ("rate", { 191, 31, 56, 10 });
    rateKnob = b.syncKnob ("Rate", 377, 379, 6, { 191, 48 }, 2);
    b.caption ("resonance", { 172, 127, 96, 10 });
    resonanceKnob = b.plainKnob ("Resonance", 376, 3, { 201, 144 });
}

PhaserModule::~PhaserModule()
{
    deleteAllChildren();
}

void PhaserModule::setValuePopupParent (bool enabled, juce::Component* parent)
{
    handValuePopupToControls (enabled, parent);
}

//==============================================================================
ReverbModule::ReverbModule (ZEKEditorInterface* e, int id, int mix, int out)
    : OrvaneMasterFxModule (e, id, "reverb", mix, out, 4, 5)
{
    Builder b { *this };
    b.caption ("pre delay", { 6, 31, 59, 20 });
    preDelayKnob = b.plainKnob ("Pre Delay", 382, 2, { 19, 55 });
    b.caption ("diffuse", { 73, 31, 51, 20 });
    diffuseKnob = b.plainKnob ("Diffuse", 383, 2, { 83, 55 });
    b.caption ("size", { 168, 27, 56, 20 });
    sizeKnob = b.modKnob ("Size", 384, sizeInput, { 168, 49 }, 2);
    b.caption ("input lo", { 7, 120, 56, 20 });
    inputLowKnob = b.plainKnob ("Input Low", 388, 2, { 19, 144 });
    b.caption ("input hi", { 71, 120, 56, 20 });
    inputHighKnob = b.plainKnob ("Input High", 389, 2, { 83, 144 });
    b.caption ("reverb lo", { 135, 120, 56, 20 });
    reverbLowKnob = b.plainKnob ("Reverb Low", 385, 2, { 147, 144 });
    b.caption ("reverb hi", { 199, 120, 56, 20 });
    reverbHighKnob = b.plainKnob ("Reverb High", 386, 2, { 211, 144 });
}

ReverbModule::~ReverbModule()
{
    deleteAllChildren();
}

void ReverbModule::setValuePopupParent (bool enabled, juce::Component* parent)
{
    handValuePopupToControls (enabled, parent);
}

//==============================================================================
EchoModule::EchoModule (ZEKEditorInterface* e, int id, int mix, int out)
    : OrvaneMasterFxModule (e, id, "echo", mix, out, 4, 7)
{
    Builder b { *this };
    syncToggle = b.syncToggle (395, { 31, 63 });
    b.caption ("time", { 109, 46, 135, 16 });
    timeSlider = b.timeSlider ("Time", 393, 395, { 109, 65 });
    timeZones = b.sliderZones (2, 156, 83);
    b.caption ("feedback", { 18, 126, 60, 11 });
    feedbackKnob = b.modKnob ("Feedback", 394, 3, { 20, 144 }, 1);
    b.caption ("low cut", { 107, 127, 56, 10 });
    lowCutKnob = b.modKnob ("Low Cut", 391, 5, { 107, 144 }, 1);
    b.caption ("high cut", { 194, 126, 56, 12 });
    highCutKnob = b.modKnob ("High Cut", 392, 6, { 194, 144 }, 1);
}

EchoModule::~EchoModule()
{
    deleteAllChildren();
}

void EchoModule::setValuePopupParent (bool enabled, juce::Component* parent)
{
    handValuePopupToControls (enabled, parent);
}

//==============================================================================
TwinEchoModule::TwinEchoModule (ZEKEditorInterface* e, int id, const juce::String& displayName, int mix, int out,
                                const Layout& l)
    : OrvaneMasterFxModule (e, id, displayName, mix, out, 7, 8)
{
    Builder b { *this };
    syncToggle = b.syncToggle (l.sync, { 31, 63 });
    b.caption (l.firstCaption, { 107, 42, 56, 16 }, true);
    firstTimeSlider = b.timeSlider (l.firstName, l.firstTime, l.sync, { 109, 59 });
    firstTimeZones = b.sliderZones (2, 155, 43);
    b.caption (l.secondCaption, { 107, 86, 135, 16 }, true);
    secondTimeSlider = b.timeSlider (l.secondName, l.secondTime, l.sync, { 109, 73 });
    secondTimeZones = b.sliderZones (3, 155, 87);
    b.caption ("feedback", { 18, 126, 60, 11 });
    feedbackKnob = b.modKnob ("Feedback", l.feedback, 4, { 20, 144 }, 1);
    b.caption ("low cut", { 107, 127, 56, 10 });
    lowCutKnob = b.modKnob (l.lowCutName, l.lowCut, l.lowCutInput, { 107, 144 }, 1);
    b.caption ("high cut", { 194, 126, 56, 12 });
    highCutKnob = b.modKnob (l.highCutName, l.highCut, l.highCutInput, { 194, 144 }, 1);
}

TwinEchoModule::~TwinEchoModule()
{
    deleteAllChildren();
}

void TwinEchoModule::setValuePopupParent (bool enabled, juce::Component* parent)
{
    handValuePopupToControls (enabled, parent);
}

DoubleEchoModule::DoubleEchoModule (ZEKEditorInterface* e, int id, int mix, int out)
    : TwinEchoModule (e, id, "double echo", mix, out,
                      { "time 1", "Time 1", 398, "time 2", "Time 2", 399, 400, 401, 402, 403, "Low Cut", "High Cut", 5, 6 })
{
}

DoubleEchoModule::~DoubleEchoModule() = default;

// The ping-pong module reads its high-cut modulation at input 5 and its
// low-cut at 6, the other way round from the double echo.
PingPongEchoModule::PingPongEchoModule (ZEKEditorInterface* e, int id, int mix, int out)
    : TwinEchoModule (e, id, "ping pong echo", mix, out,
                      { "ping", "Ping", 407, "pong", "Pong", 406, 408, 409, 410, 411, "low", "high", 6, 5 })
{
}

PingPongEchoModule::~PingPongEchoModule() = default;

//==============================================================================
ChorusModule::ChorusModule (ZEKEditorInterface* e, int id, int mix, int out)
    : OrvaneMasterFxModule (e, id, "chorus", mix, out, 4, 5)
{
    Builder b { *this };
    shapeSelector = b.shapeSelector (416);
    syncToggle = b.syncToggle (417, { 57, 59 });
    b.caption ("rate", { 8, 127, 96, 10 });
    rateKnob = b.syncKnob ("Rate", 414, 417, 2, { 28, 144 }, 1);
    b.caption ("depth", { 88, 31, 96, 12 });
    depthKnob = b.modKnob ("Depth", 415, 3, { 108, 48 }, 2);
    b.caption ("feedback", { 96, 126, 80, 11 });
    feedbackKnob = b.plainKnob ("Feedback", 418, 3, { 118, 144 });
    b.caption ("delay time", { 178, 31, 76, 12 });
    delayTimeKnob = b.plainKnob ("Delay Time", 419, 3, { 198, 48 });
    b.caption ("spread", { 178, 127, 76, 10 });
    spreadKnob = b.plainKnob ("Spread", 420, 3, { 198, 144 });
}

ChorusModule::~ChorusModule()
{
    deleteAllChildren();
}

void ChorusModule::setValuePopupParent (bool enabled, juce::Component* parent)
{
    handValuePopupToControls (enabled, parent);
}

//==============================================================================
PannerModule::PannerModule (ZEKEditorInterface* e, int id, int mix, int out)
    : OrvaneMasterFxModule (e, id, "panner", mix, out, 3, 4)
{
    Builder b { *this };
    b.caption ("pan", { 147, 70, 56, 12 });
    panKnob = b.modKnob ("Pan", 423, 2, { 147, 87 }, 2, true);
}

PannerModule::~PannerModule()
{
    deleteAllChildren();
}

void PannerModule::setValuePopupParent (bool enabled, juce::Component* parent)
{
    handValuePopupToControls (enabled, parent);
}

//==============================================================================
BucketDelayModule::BucketDelayModule (ZEKEditorInterface* e, int id, int mix, int out)
    : OrvaneMasterFxModule (e, id, "bucket delay", mix, out, 4, 5)
{
    Builder b { *this };
    syncToggle = b.syncToggle (428, { 31, 63 });
    b.caption ("time", { 109, 46, 135, 16 });
    timeSlider = b.timeSlider ("Time", 426, 428, { 109, 65 });
    timeZones = b.sliderZones (2, 156, 83);
    b.caption ("feedback", { 145, 126, 60, 11 });
    feedbackKnob = b.modKnob ("Feedback", 427, 3, { 147, 144 }, 1);
}

BucketDelayModule::~BucketDelayModule()
{
    deleteAllChildren();
}

void BucketDelayModule::setValuePopupParent (bool enabled, juce::Component* parent)
{
    handValuePopupToControls (enabled, parent);
}

//==============================================================================
TubeDistortionModule::TubeDistortionModule (ZEKEditorInterface* e, int id, int mix, int out)
    : OrvaneMasterFxModule (e, id, "tube distortion", mix, out, 6, 7)
{
    Builder b { *this };
    b.caption ("drive", { 109, 46, 135, 16 });
    driveSlider = b.place (new OrvaneSlider ("Drive", owner, b.row (431), false, juce::Slider::LinearHorizontal,
                                             panelbuild::accent()),
                           { 109, 65, 135, 10 });
    driveZones = b.sliderZones (2, 156, 83);
    b.caption ("crunch", { 20, 127, 56, 10 });
    crunchKnob = b.modKnob ("Crunch", 432, 3, { 20, 144 }, 1);
    b.caption ("low cut", { 107, 127, 56, 10 });
    lowCutKnob = b.modKnob ("Low Cut", 433, 4, { 107, 144 }, 1);
    b.caption ("high cut", { 194, 126, 56, 12 });
    highCutKnob = b.modKnob ("High Cut", 434, 5, { 194, 144 }, 1);
}

TubeDistortionModule::~TubeDistortionModule()
{
    deleteAllChildren();
}

void TubeDistortionModule::setValuePopupParent (bool enabled, juce::Component* parent)
{
    handValuePopupToControls (enabled, parent);
}
