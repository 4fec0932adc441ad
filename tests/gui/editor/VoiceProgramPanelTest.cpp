// The voice and program page on the real processor and library: the
// randomiser's settings kept in the library, the randomiser by group with a
// scripted random source, polyphony limiting unison, and the sync section.

#include "framework/ModuleIdentifier.h"
#include "framework/ParameterInfo.h"
#include "gui/editor/OrvaneVoiceProgramPanel.h"
#include "gui/framework/OrvaneKnob.h"
#include "gui/framework/OrvaneSlider.h"
#include "gui/framework/ZEK2dButton.h"
#include "gui/framework/ZEKSliderLabel.h"
#include "gui/framework/ZEKYesNoButton.h"
#include "gui/slots/ModuleControlComponentSimple.h"
#include "presets/OrvaneModuleSlotModel.h"
#include "presets/PresetManagerListener.h"
#include "presets/ZEKPresetEntry.h"
#include "tests/gui/editor/PagesTestSupport.h"

#include <gtest/gtest.h>

#include <set>

namespace voice_program_panel_test
{
namespace
{
// Store indices of polyphony and unison. Counts are stored as (n - 1) / 31, so 7/31 shows 8 voices
// and 5/31 shows 6.
constexpr int polyphony = 632;
constexpr int unison = 634;

// Kinds from a script (then 0), values from a seeded generator.
class ScriptedRandom : public RandomSource
{
public:
    explicit ScriptedRandom (std::vector<int> kindsToDraw) : kinds (std::move (kindsToDraw)) {}
    float nextFloat() override { return random.nextFloat(); }
    bool nextBool() override { return random.nextBool(); }
    // Returns the scripted kinds in order, then 0 once the script runs out, clamped to 0 to n - 1.
    // For example, a scripted 5 with n = 3 gives 2. Floats and booleans come from a fixed seed, so
    // runs repeat.
    int nextInt (int n) override
    {
        const int k = next < kinds.size() ? kinds[next++] : 0;
        return juce::jlimit (0, n - 1, k);
    }
    std::vector<int> kinds;
    std::size_t next = 0;
    juce::Random random { 1234 };
};

class SlotRecorder : public SlotListener
{
public:
    // Records only the slot number of each notice, in arrival order.
    void slotChanged (int slot, int, bool) override { slots.push_back (slot); }
    std::vector<int> slots;
};

class VoicePageTest : public pagetest::PagesFixture
{
protected:
    ~VoicePageTest() override
    {
        // The page goes first, then the library's random source is cleared, in case a test ends
        // with one still set.
        page.reset();
        real.library().setRandomSource (nullptr);
    }

    // Replaces any earlier page. refreshAll and deliver make the controls read the stored values
    // before the test inspects them.
    OrvaneVoiceProgramPanel& makePage()
    {
        page = std::make_unique<OrvaneVoiceProgramPanel> (&editor());
        page->setSize (1055, 202);
        show (page);
        editor().refreshAll();
        deliver();
        return *page;
    }

    std::vector<float> allParameters()
    {
        std::vector<float> values;
        for (int i = 0; i < 650; ++i)
            values.push_back (stored (i));
        return values;
    }

    // Slots without a model are skipped. The module id comes from each slot's currently selected
    // alternative.
    std::set<int> currentModules (const juce::Array<int>& slots)
    {
        std::set<int> ids;
        for (int slot : slots)
            if (auto* model = real.library().getSlotModel (slot))
                ids.insert (model->alternatives[model->currentAlternative]->module->moduleId);
        return ids;
    }

    void checkRandomise (OrvaneVoiceProgramPanel& p, const struct RandomiseCase& c);

    std::unique_ptr<OrvaneVoiceProgramPanel> page;
};

// Both header strips are built named "Name" and then titled.
TEST_F (VoicePageTest, HeaderStripsAreNamedAsBuiltAndTitled)
{
    auto& p = makePage();
    std::vector<std::pair<juce::String, juce::String>> headers;
    for (auto* child : p.getChildren())
        if (auto* strip = dynamic_cast<ModuleControlComponentSimple*> (child))
            headers.emplace_back (strip->getName(), strip->title);
    EXPECT_EQ (headers, (std::vector<std::pair<juce::String, juce::String>> { { "Name", "voicing" },
                                                                              { "Name", "sync" } }));
}

TEST_F (VoicePageTest, AFreshProcessorShowsEveryGroupOnAndTenPercent)
{
    auto& p = makePage();
    for (int g = 0; g < 4; ++g)
    {
        EXPECT_TRUE (p.getGroupSwitch (g)->getToggleState()) << g;
        EXPECT_TRUE (p.getPreserveSwitch (g)->getToggleState()) << g;
        EXPECT_DOUBLE_EQ (p.getAmountSlider (g)->getValue(), 0.1) << g;
    }
}

TEST_F (VoicePageTest, TheSettingsOutliveTheEditor)
{
    auto& p = makePage();
    // The settings are written through clicks and a drag; the 108-pixel drag pushes group 2's
    // amount above 0.5.
    mouse.click (*p.getGroupSwitch (1));
    mouse.click (*p.getPreserveSwitch (3));
    mouse.drag (*p.getAmountSlider (2), { 2.0f, 5.0f }, { 110.0f, 5.0f });
    const double amount = p.getAmountSlider (2)->getValue();
    EXPECT_GT (amount, 0.5);

    hosts.clear();
    // The page keeps the editor pointer it was built with, so it is destroyed before the editor.
    page.reset();
    deleteEditor();
    deliver();

    auto& again = makePage();
    EXPECT_FALSE (again.getGroupSwitch (1)->getToggleState());
    EXPECT_TRUE (again.getGroupSwitch (0)->getToggleState());
    EXPECT_FALSE (again.getPreserveSwitch (3)->getToggleState());
    EXPECT_DOUBLE_EQ (again.getAmountSlider (2)->getValue(), amount);
    // The library holds the same amount the slider shows, which is how the setting survives the
    // editor.
    EXPECT_FLOAT_EQ (real.library().getRandomiseSettings()->amount[2], (float) amount);
}

struct RandomiseCase
{
    const char* name;
    int group;   // the only group on, -1 for none
};

// One processor for the whole table, "none" first: it also proves that
// nothing marks the preset modified.
TEST_F (VoicePageTest, RandomiseTable)
{
    const RandomiseCase cases[] = { { "none", -1 }, { "sources", 0 }, { "modifiers", 1 }, { "modulations", 2 },
                                    { "master_effects", 3 } };
    auto& p = makePage();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        checkRandomise (p, c);
    }
}

void VoicePageTest::checkRandomise (OrvaneVoiceProgramPanel& p, const RandomiseCase& c)
{
    auto& settings = p.getSettings();
    for (int g = 0; g < 4; ++g)
    {
        // Only the case's group is switched on, with amount 0.5 and no preserving, so every change
        // can be traced to that group.
        settings.groupOn[g] = g == c.group;
        settings.amount[g] = 0.5f;
        settings.preserve[g] = false;
    }

    // Slot 1 to its second kind, slots 2 to 4 to the kind they hold.
    std::vector<int> kinds;
    // Slot 1 is scripted to kind 1 and slots 2 to 4 to their current kinds, so only slot 1's kind
    // can change.
    for (int slot = 1; slot <= 4; ++slot)
        kinds.push_back (slot == 1 ? 1 : real.library().getSlotModel (slot)->currentAlternative);
    ScriptedRandom random (kinds);
    real.library().setRandomSource (&random);
    SlotRecorder heard;
    real.library().addSlotListener (&heard);
    // Captured beforehand; asserting it was not already 1 makes the change check meaningful.
    const int kind1 = real.library().getSlotModel (1)->currentAlternative;

    const auto before = allParameters();
    mouse.click (*p.getRandomiseButton());
    deliver();
    const auto after = allParameters();
    real.library().removeSlotListener (&heard);
    real.library().setRandomSource (nullptr);

    // For "none" the set is empty, so any changed parameter fails the module check.
    const auto modules = c.group >= 0 ? currentModules (OrvaneVoiceProgramPanel::groupSlots (c.group)) : std::set<int>();
    int changed = 0;
    for (int i = 0; i < 650; ++i)
        if (before[(size_t) i] != after[(size_t) i])
        {
            ++changed;
            EXPECT_EQ (modules.count (store().getParameterInfo (i)->moduleId), 1u) << "parameter " << i;
        }

    if (c.group < 0)
    {
        EXPECT_EQ (changed, 0);
        EXPECT_TRUE (heard.slots.empty());
        EXPECT_FALSE (real.library().getCurrentPreset()->modified);
    }
    else
    {
        EXPECT_GT (changed, 0);
        EXPECT_TRUE (real.library().getCurrentPreset()->modified);
    }

    if (c.group == 0)
    {
        // The sources group notifies slots 1 to 4 in order.
        EXPECT_EQ (heard.slots, (std::vector<int> { 1, 2, 3, 4 }));
        EXPECT_NE (kind1, 1);
        EXPECT_EQ (real.library().getSlotModel (1)->currentAlternative, 1);
        for (int slot = 2; slot <= 4; ++slot)
            EXPECT_EQ (real.library().getSlotModel (slot)->currentAlternative, kinds[(size_t) slot - 1]);
    }
    else
    {
        EXPECT_TRUE (heard.slots.empty());
        EXPECT_EQ (real.library().getSlotModel (1)->currentAlternative, kind1);
    }
}

TEST_F (VoicePageTest, PolyphonyLimitsUnison)
{
    putIntoStore (polyphony, 7.0f / 31.0f);
    putIntoStore (unison, 5.0f / 31.0f);
    auto& p = makePage();
    auto& voices = *p.getPolyphony();
    ASSERT_EQ (voices.displayedValue, 8.0f);
    ASSERT_EQ (p.getUnison()->displayedValue, 6.0f);

    // Right after building, unison takes up to 32 whatever the polyphony.
    EXPECT_EQ (p.getUnison()->limit, 32.0f);

    // Five pixels a voice: down by 25 is 8 -> 3.
    mouse.drag (voices, { 17.0f, 8.0f }, { 17.0f, 33.0f }, 10);
    deliver();
    EXPECT_EQ (voices.displayedValue, 3.0f);
    EXPECT_EQ (p.getUnison()->displayedValue, 3.0f);
    EXPECT_FLOAT_EQ (stored (unison), 2.0f / 31.0f);

    // The 30-pixel drag up adds six voices, giving 9. Unison stays at 3, and its limit follows the
    // new polyphony.
    mouse.drag (voices, { 17.0f, 8.0f }, { 17.0f, -22.0f }, 10);
    deliver();
    EXPECT_EQ (voices.displayedValue, 9.0f);
    EXPECT_EQ (p.getUnison()->displayedValue, 3.0f);
    EXPECT_EQ (p.getUnison()->limit, 9.0f);
}

TEST_F (VoicePageTest, ResetInterfaceSizeSetsZoomOne)
{
    auto& p = makePage();
    editor().setInterfaceZoomFactor (1.75f);
    mouse.click (*p.getResetSizeButton());
    EXPECT_EQ (editor().getInterfaceZoomFactor(), 1.0f);
}

TEST_F (VoicePageTest, DoubleClicksResetDetuneToZeroAndMasterTuneToTheMiddle)
{
    auto& p = makePage();
    // Detune at 0.7 and master tune at 0.2. The double-clicks reset them to 0 and 0.5
    // respectively.
    putIntoStore (564, 0.7f);
    putIntoStore (565, 0.2f);
    mouse.doubleClick (*p.getDetuneKnob());
    mouse.doubleClick (*p.getMasterTuneKnob());
    deliver();
    EXPECT_FLOAT_EQ (stored (564), 0.0f);
    EXPECT_FLOAT_EQ (stored (565), 0.5f);
}
} // namespace
} // namespace voice_program_panel_test
