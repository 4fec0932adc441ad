/*
 * Builds the controls of the nine master-effect panels as children of an OrvaneMasterFxModule,
 * whose base constructor has already placed the mix and out columns. Every constructor makes a
 * local Builder holding the panel and its module type. Builder turns a parameter's index within
 * the module into the set-1 row and then into the panel's own set, so each control binds to the
 * right set without the panel naming its number. Captions and controls are added in reading order,
 * which is also their fade-list order. Destructors delete all children, and each
 * setValuePopupParent defers to the base's handValuePopupToControls.
 */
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
namespace doubleEcho = DoubleEchoParameter;
namespace pingPong = PingPongEchoParameter;

// The stage list is narrower than the text area the look-and-feel leaves
// beside the arrow; the number takes the room left of the arrow instead.
class StageSelectorBox final : public ZEKComboBox
{
public:
    using ZEKComboBox::ZEKComboBox;

    // The base resize runs first so the look-and-feel places its label, then the label is widened
    // to everything but the 12 pixels of the arrow; jmax keeps the width at 0 rather than negative
    // when the box is under 12 wide.
    void resized() override
    {
        ZEKComboBox::resized();
        for (auto* child : getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                label->setBounds (0, 0, juce::jmax (0, getWidth() - 12), getHeight());
    }
};

// Adds the controls of one panel in table order: each made a visible child,
// placed, and appended to the fade list. Parameters are given by their index
// in the module; the rows of set 1 are moved into the panel's set here.
struct Builder
{
    // The panel being built; a Builder lives only inside that panel's constructor.
    OrvaneMasterFxModule& panel;
    int moduleType;

    // Looks up the index of indexInModule in the set-1 module of this type, then shifts it by
    // parametersPerSet once per set. A set-3 panel adds 2 * parametersPerSet; an id in no set gets
    // -1 from setOfModule, clamped to 0, so it binds the set-1 row.
    int row (int indexInModule) const
    {
        return panel.parameterInSet (getParameterIndex (ModuleId::masterEffect (1, moduleType), indexInModule));
    }

    // A template so each caller gets back its own control type; keeps the order child, visible,
    // bounds, then fade list.
    template <typename C>
    C* place (C* control, juce::Rectangle<int> bounds)
    {
        panel.addAndMakeVisible (control);
        control->setBounds (bounds);
        panel.addFadeComponent (control);
        return control;
    }

    // The text serves as both component name and shown text; left selects centredLeft, otherwise
    // centred.
    OrvaneLabel* caption (const char* text, juce::Rectangle<int> bounds, bool left = false)
    {
        return place (new OrvaneLabel (text, text, left ? juce::Justification::centredLeft : juce::Justification::centred,
                                       false, 13.0f),
                      bounds);
    }

    // panelbuild::addKnob adds and places the knob itself, so only the fade registration is left
    // here; side is passed on to addKnob.
    OrvaneModKnob* modKnob (const char* name, int parameter, int input, juce::Point<int> at, int side,
                            bool bipolar = false)
    {
        auto* knob = panelbuild::addKnob (panel, name, row (parameter), input, 3, 3, bipolar, panelbuild::accent(),
                                          at, side);
        panel.addFadeComponent (knob);
        return knob;
    }

    // Built directly because it binds two rows, the rate and its sync switch, both moved into the
    // panel's set. Each of its numTargets drop zones gets the same popup side.
    OrvaneModKnob* syncKnob (const char* name, int rate, int sync, int input, juce::Point<int> at, int side)
    {
        auto* knob = new OrvaneModKnob (name, panel.owner, row (rate), row (sync), panel.identifier, input, 3,
                                        panelbuild::accent());
        panel.addAndMakeVisible (knob);
        knob->placeAt (at.x, at.y);
        for (int i = 0; i < knob->numTargets; ++i)
            knob->targets[(size_t) i]->setPopupSide (side);
        panel.addFadeComponent (knob);
        return knob;
    }

    OrvaneKnob* plainKnob (const char* name, int parameter, int sizeClass, juce::Point<int> at)
    {
        // Square bounds whose side comes from the size class.
        const int d = OrvaneKnob::sizeForClass (sizeClass);
        return place (new OrvaneKnob (name, panel.owner, row (parameter), sizeClass, false, panelbuild::accent()),
                      { at.x, at.y, d, d });
    }

    OrvaneSyncSlider* timeSlider (const char* name, int time, int sync, juce::Point<int> at)
    {
        // Binds the time row and the sync row; the slider is always 135 by 10.
        return place (new OrvaneSyncSlider (name, panel.owner, row (time), row (sync), panelbuild::accent()),
                      { at.x, at.y, 135, 10 });
    }

    // Three 11 x 11 zones 13 pixels apart, opening their pop-ups centred;
    // they join the fade list together once all three stand.
    SliderZones sliderZones (int input, int x, int y)
    {
        // With x 156 the zones start at 156, 169 and 182, so the row spans 156 to 193.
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

    OrvaneToggleButton_V2* syncToggle (int sync, juce::Point<int> at)
    {
        // A 35 by 17 toggle bound to the sync row; panels that also have a synced rate or time
        // control bind the same row there.
        return place (new OrvaneToggleButton_V2 ("sync", panel.owner, row (sync)), { at.x, at.y, 35, 17 });
    }

    ZEKWaveformSelectComponent* shapeSelector (int parameter)
    {
        // Fixed at 9, 41 with 35 by 65: each panel that has one keeps it in the top-left corner.
        return place (new ZEKWaveformSelectComponent (panel.owner, row (parameter), false), { 9, 41, 35, 65 });
    }

    ZEKComboBox* stageSelector (int parameter)
    {
        auto* box = new StageSelectorBox ("Num Stage", panel.owner, row (parameter));
        // Item ids equal the shown stage count, 1 to 6, since a JUCE combo box does not take item
        // id 0.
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
    // Mix and out take inputs 2 and 3 here, so the modulatable knobs use 4, 5 and 6. Across these
    // panels, knobs on the bottom row at y 144 open their popups to side 1 and those higher up to
    // side 2.
    Builder b { *this, ModuleType::Phaser };
    shapeSelector = b.shapeSelector (PhaserParameter::LfoShape);
    syncToggle = b.syncToggle (PhaserParameter::HostSync, { 57, 59 });
    b.caption ("stages", { -6, 126, 70, 12 });
    stageSelector = b.stageSelector (PhaserParameter::NumStages);
    b.caption ("sweep start", { 86, 31, 96, 10 });
    sweepStartKnob = b.modKnob ("Sweep Start", PhaserParameter::SweepStart, 4, { 106, 48 }, 2);
    b.caption ("amount", { 106, 127, 56, 10 });
    amountKnob = b.modKnob ("Amount", PhaserParameter::Amount, 5, { 106, 144 }, 1);
    b.caption ("rate", { 191, 31, 56, 10 });
    // Rate is bound to the same HostSync row as the sync toggle above, so both show one parameter.
    rateKnob = b.syncKnob ("Rate", PhaserParameter::Rate, PhaserParameter::HostSync, 6, { 191, 48 }, 2);
    b.caption ("resonance", { 172, 127, 96, 10 });
    // A plain knob: no drop zone and no modulation input.
    resonanceKnob = b.plainKnob ("Resonance", PhaserParameter::Resonance, 3, { 201, 144 });
}

PhaserModule::~PhaserModule()
{
    // Deletes every child, the base's mix and out columns included, so the base destructor's own
    // deleteAllChildren finds nothing left.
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
    // Mix and out use inputs 4 and 5; only the size knob is modulatable, at sizeInput, and the six
    // other controls are plain knobs.
    Builder b { *this, ModuleType::Reverb };
    b.caption ("pre delay", { 6, 31, 59, 20 });
    preDelayKnob = b.plainKnob ("Pre Delay", ReverbParameter::Predelay, 2, { 19, 55 });
    b.caption ("diffuse", { 73, 31, 51, 20 });
    diffuseKnob = b.plainKnob ("Diffuse", ReverbParameter::Diffuse, 2, { 83, 55 });
    b.caption ("size", { 168, 27, 56, 20 });
    sizeKnob = b.modKnob ("Size", ReverbParameter::Size, sizeInput, { 168, 49 }, 2);
    b.caption ("input lo", { 7, 120, 56, 20 });
    inputLowKnob = b.plainKnob ("Input Low", ReverbParameter::InputLowCut, 2, { 19, 144 });
    b.caption ("input hi", { 71, 120, 56, 20 });
    inputHighKnob = b.plainKnob ("Input High", ReverbParameter::InputHighCut, 2, { 83, 144 });
    b.caption ("reverb lo", { 135, 120, 56, 20 });
    reverbLowKnob = b.plainKnob ("Reverb Low", ReverbParameter::LowCut, 2, { 147, 144 });
    b.caption ("reverb hi", { 199, 120, 56, 20 });
    reverbHighKnob = b.plainKnob ("Reverb High", ReverbParameter::HighCut, 2, { 211, 144 });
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
    // Out takes input 7 and mix 4, so the time slider's zones use input 2 and the knobs 3, 5 and
    // 6.
    Builder b { *this, ModuleType::Echo };
    syncToggle = b.syncToggle (EchoParameter::HostSync, { 31, 63 });
    b.caption ("time", { 109, 46, 135, 16 });
    timeSlider = b.timeSlider ("Time", EchoParameter::EchoTime, EchoParameter::HostSync, { 109, 65 });
    // Zones on input 2 sit at y 83, below the time slider's 10-pixel row at y 65.
    timeZones = b.sliderZones (2, 156, 83);
    b.caption ("feedback", { 18, 126, 60, 11 });
    feedbackKnob = b.modKnob ("Feedback", EchoParameter::Feedback, 3, { 20, 144 }, 1);
    b.caption ("low cut", { 107, 127, 56, 10 });
    lowCutKnob = b.modKnob ("Low Cut", EchoParameter::LowCut, 5, { 107, 144 }, 1);
    b.caption ("high cut", { 194, 126, 56, 12 });
    highCutKnob = b.modKnob ("High Cut", EchoParameter::HighCut, 6, { 194, 144 }, 1);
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
    // Mix and out take inputs 7 and 8; the two time sliders' zones use 2 and 3 and feedback 4,
    // while the cut knobs take their inputs from the layout.
    Builder b { *this, l.moduleType };
    syncToggle = b.syncToggle (l.sync, { 31, 63 });
    // Unlike the other panels, the two time captions are left-aligned.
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

// Layout is filled positionally: type, first caption, name and time, second caption, name and
// time, then feedback, low cut, high cut and sync rows, the two cut knob names, and their inputs 5
// and 6.
DoubleEchoModule::DoubleEchoModule (ZEKEditorInterface* e, int id, int mix, int out)
    : TwinEchoModule (e, id, "double echo", mix, out,
                      { ModuleType::DoubleEcho, "time 1", "Time 1", doubleEcho::Time1, "time 2", "Time 2",
                        doubleEcho::Time2, doubleEcho::Feedback, doubleEcho::LowCut, doubleEcho::HighCut,
                        doubleEcho::HostSync, "Low Cut", "High Cut", 5, 6 })
{
}

// The children are deleted by TwinEchoModule's destructor.
DoubleEchoModule::~DoubleEchoModule() = default;

// The ping-pong module reads its high-cut modulation at input 5 and its
// low-cut at 6, the other way round from the double echo.
PingPongEchoModule::PingPongEchoModule (ZEKEditorInterface* e, int id, int mix, int out)
    : TwinEchoModule (e, id, "ping pong echo", mix, out,
                      { ModuleType::PingPongEcho, "ping", "Ping", pingPong::Ping_Time, "pong", "Pong",
                        pingPong::PongTime, pingPong::Feedback, pingPong::LowCut, pingPong::HighCut,
                        pingPong::HostSync, "low", "high", 6, 5 })
{
}

PingPongEchoModule::~PingPongEchoModule() = default;

//==============================================================================
ChorusModule::ChorusModule (ZEKEditorInterface* e, int id, int mix, int out)
    : OrvaneMasterFxModule (e, id, "chorus", mix, out, 4, 5)
{
    // Mix and out on inputs 4 and 5; the rate knob uses input 2 and depth 3, and the other three
    // knobs are plain.
    Builder b { *this, ModuleType::Chorus };
    shapeSelector = b.shapeSelector (ChorusParameter::ModShape);
    syncToggle = b.syncToggle (ChorusParameter::HostSync, { 57, 59 });
    b.caption ("rate", { 8, 127, 96, 10 });
    rateKnob = b.syncKnob ("Rate", ChorusParameter::Rate, ChorusParameter::HostSync, 2, { 28, 144 }, 1);
    b.caption ("depth", { 88, 31, 96, 12 });
    depthKnob = b.modKnob ("Depth", ChorusParameter::Depth, 3, { 108, 48 }, 2);
    b.caption ("feedback", { 96, 126, 80, 11 });
    feedbackKnob = b.plainKnob ("Feedback", ChorusParameter::Feedback, 3, { 118, 144 });
    b.caption ("delay time", { 178, 31, 76, 12 });
    delayTimeKnob = b.plainKnob ("Delay Time", ChorusParameter::DelayTime, 3, { 198, 48 });
    b.caption ("spread", { 178, 127, 76, 10 });
    spreadKnob = b.plainKnob ("Spread", ChorusParameter::Spread, 3, { 198, 144 });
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
    Builder b { *this, ModuleType::Panner };
    b.caption ("pan", { 147, 70, 56, 12 });
    // The only bipolar knob in these panels, on input 2 since mix and out take 3 and 4.
    panKnob = b.modKnob ("Pan", PannerParameter::Pan, 2, { 147, 87 }, 2, true);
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
    // Mix and out on inputs 4 and 5; the time zones use input 2 and feedback 3.
    Builder b { *this, ModuleType::BucketDelay };
    syncToggle = b.syncToggle (BucketDelayParameter::HostSync, { 31, 63 });
    b.caption ("time", { 109, 46, 135, 16 });
    timeSlider = b.timeSlider ("Time", BucketDelayParameter::DelayTime, BucketDelayParameter::HostSync, { 109, 65 });
    timeZones = b.sliderZones (2, 156, 83);
    // With no other knobs, feedback sits in the middle at x 147 instead of the left column at x
    // 20.
    b.caption ("feedback", { 145, 126, 60, 11 });
    feedbackKnob = b.modKnob ("Feedback", BucketDelayParameter::Feedback, 3, { 147, 144 }, 1);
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
    Builder b { *this, ModuleType::TubeDistortion };
    b.caption ("drive", { 109, 46, 135, 16 });
    // A plain linear slider with no sync row; place keeps its OrvaneSlider type, and its row still
    // goes through b.row so it binds within the panel's set.
    driveSlider = b.place (new OrvaneSlider ("Drive", owner, b.row (TubeDistortionParameter::Drive), false,
                                             juce::Slider::LinearHorizontal, panelbuild::accent()),
                           { 109, 65, 135, 10 });
    // Input 2 for the drive zones, then 3, 4 and 5 for the knobs; mix and out take 6 and 7.
    driveZones = b.sliderZones (2, 156, 83);
    b.caption ("crunch", { 20, 127, 56, 10 });
    crunchKnob = b.modKnob ("Crunch", TubeDistortionParameter::Crunch, 3, { 20, 144 }, 1);
    b.caption ("low cut", { 107, 127, 56, 10 });
    lowCutKnob = b.modKnob ("Low Cut", TubeDistortionParameter::LowCut, 4, { 107, 144 }, 1);
    b.caption ("high cut", { 194, 126, 56, 12 });
    highCutKnob = b.modKnob ("High Cut", TubeDistortionParameter::HighCut, 5, { 194, 144 }, 1);
}

TubeDistortionModule::~TubeDistortionModule()
{
    deleteAllChildren();
}

void TubeDistortionModule::setValuePopupParent (bool enabled, juce::Component* parent)
{
    handValuePopupToControls (enabled, parent);
}
