// The controller-mapping table on the real MIDI processor: rows built from
// its live lists, edits written only for the user's own drags and choices,
// the scope reaching the mapping file, deletion, sorting, and refreshes that
// never write.

#include "engine/CCMapping.h"
#include "gui/editor/AssignTargetComboBox.h"
#include "gui/editor/MidiCCEditor.h"
#include "gui/editor/MidiMinMaxSlider.h"
#include "tests/gui/editor/PagesTestSupport.h"
#include "tests/support/gui/ImageProbes.h"
#include "tests/support/EngineTestSeams.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace mapping_table_test
{
namespace
{
class MappingTableTest : public pagetest::PagesFixture
{
protected:
    // Places the table 3 points in from the editor's left at the columns' full 580 width, then
    // fills the rows before showing it so they exist at the first paint.
    MidiCCEditor& makeTable()
    {
        table = std::make_unique<MidiCCEditor> (&editor());
        table->setBounds (0, 0, 586, 181);
        table->getTable().setBounds (3, 0, 580, 181);
        table->refreshMappings();
        return show (table);
    }

    // Learns the controller for the parameter as the audio thread does.
    void learn (int controller, int parameter)
    {
        // Learning is switched on with the target before the controller is played and off after,
        // so only this one message is learned; deliver then hands the queued news to the table.
        midi().setLearning (true);
        midi().setLearnTarget (parameter);
        // Value 0 on channel 1, played through the real processor as the audio thread would.
        real.play ({ juce::MidiMessage::controllerEvent (1, controller, 0) });
        midi().setLearning (false);
        deliver();
    }

    int rangeNews()
    {
        // Counts every range-change message received so far; tests compare the counts before and
        // after an action.
        int n = 0;
        for (const auto& m : midiNews.received())
            n += m.data.type == ZEKMessageType::msgMappingRangeChanged ? 1 : 0;
        return n;
    }

    MidiMinMaxSlider* rangeCell (int column, int row)
    {
        // Null when the cell there is not a range slider.
        return dynamic_cast<MidiMinMaxSlider*> (table->getTable().getCellComponent (column, row));
    }

    AssignTargetComboBox* scopeCell (int row)
    {
        return dynamic_cast<AssignTargetComboBox*> (table->getTable().getCellComponent (MidiCCEditor::scopeColumn, row));
    }

    CCMappingEntry mappingOf (int controller, int parameter)
    {
        // The first entry of the controller's list for the parameter, or a default entry when
        // there is none.
        for (const auto& e : midi().getMappingList (controller))
            if (e.parameter == parameter)
                return e;
        return {};
    }

    std::unique_ptr<MidiCCEditor> table;
};

TEST_F (MappingTableTest, Columns)
{
    struct Row { int id; const char* title; int width, minimum, maximum, flags; };
    // The widths sum to 580, the table width set in makeTable; only min and max have a minimum
    // below their width.
    const Row expected[] = { { 1, "cc#", 60, 60, 60, 25 }, { 2, "parameter", 150, 150, 150, 11 },
                             { 3, "min", 130, 0, 130, 9 }, { 4, "max", 130, 0, 130, 9 }, { 5, "type", 110, 110, 110, 1 } };
    auto& t = makeTable();
    auto& header = t.getTable().getHeader();
    ASSERT_EQ (header.getNumColumns (true), 5);
    for (int i = 0; i < 5; ++i)
    {
        const auto& column = MidiCCEditor::columns()[(size_t) i];
        const auto& r = expected[i];
        SCOPED_TRACE (r.title);
        EXPECT_EQ (column.id, r.id);
        EXPECT_STREQ (column.title, r.title);
        EXPECT_EQ (column.width, r.width);
        EXPECT_EQ (column.minimumWidth, r.minimum);
        EXPECT_EQ (column.maximumWidth, r.maximum);
        EXPECT_EQ (column.flags, r.flags);
        EXPECT_EQ (header.getColumnIdOfIndex (i, true), r.id);
        EXPECT_EQ (header.getColumnName (r.id), juce::String (r.title));
        EXPECT_EQ (header.getColumnWidth (r.id), r.width);
    }
    EXPECT_EQ (t.getTable().getHeaderHeight(), 20);
    EXPECT_EQ (t.getTable().getRowHeight(), 19);
}

TEST_F (MappingTableTest, RowsComeInControllerOrderThenListOrder)
{
    auto& t = makeTable();
    // Learned as 30, 30, 10: rows come out sorted by controller, while the two for 30 keep their
    // list order, parameter 5 before 3.
    learn (30, 5);
    learn (30, 3);
    learn (10, 7);

    ASSERT_EQ (t.getNumRows(), 3);
    const int expected[3][2] = { { 10, 7 }, { 30, 5 }, { 30, 3 } };
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (t.getRow (i)->controller, expected[i][0]);
        EXPECT_EQ (t.getRow (i)->parameter, expected[i][1]);
        EXPECT_EQ (t.getRow (i)->name, editor().getParameterName (expected[i][1]));
        EXPECT_TRUE (t.getRow (i)->name.isNotEmpty());
        // New mappings span 0 to 1 in scope 1, shown as preset.
        EXPECT_EQ (t.getRow (i)->minimum, 0.0f);
        EXPECT_EQ (t.getRow (i)->maximum, 1.0f);
        EXPECT_EQ (t.getRow (i)->scope, 1);
    }
    EXPECT_EQ (scopeCell (0)->getComboBox().getText(), "preset");
}

TEST_F (MappingTableTest, SelectedRowsAreBrighter)
{
    auto& t = makeTable();
    learn (10, 7);
    learn (11, 8);
    t.getTable().selectRow (0);
    deliver();

    EXPECT_EQ (MidiCCEditor::selectedRowColour(), juce::Colour (0xFF484848));
    const auto image = guitest::snapshot (t);
    // The sampled point lies in the cc# column (table x 3 plus 55) at the middle of each 19-high
    // row under the 20-high header: y 29 for the selected row 0, y 48 for row 1.
    EXPECT_TRUE (guitest::pixelIs (image, 3 + 55, 20 + 9, juce::Colour (0xFF484848)));
    EXPECT_TRUE (guitest::pixelIs (image, 3 + 55, 20 + 19 + 9, juce::Colour (0xFF242424)));
}

TEST_F (MappingTableTest, ADragOfMaxSetsTheMappingsMaximumAndOnlyTheDragWrites)
{
    auto& t = makeTable();
    learn (20, 9);
    auto* cell = rangeCell (MidiCCEditor::maximumColumn, 0);
    ASSERT_NE (cell, nullptr);
    auto& slider = cell->getSlider();
    const int before = rangeNews();

    const float y = slider.getHeight() * 0.5f;
    // Drags the max slider from its right edge to the position of 0.5 in six steps.
    mouse.drag (slider, { slider.getWidth() - 1.0f, y }, { (float) slider.getPositionOfValue (0.5), y }, 6);
    deliver();

    EXPECT_NEAR (slider.getValue(), 0.5, 0.001);
    EXPECT_FLOAT_EQ (mappingOf (20, 9).max, (float) slider.getValue());
    EXPECT_EQ (mappingOf (20, 9).min, 0.0f);
    EXPECT_EQ (std::fmod (std::round (slider.getValue() * 1000.0), 1.0), 0.0);
    // The drag must send at least one range message.
    const int fromDrag = rangeNews() - before;
    EXPECT_GE (fromDrag, 1);

    // Rebuilding the rows ten times must send no further range message and must show the stored
    // maximum.
    for (int i = 0; i < 10; ++i)
        t.refreshMappings();
    deliver();
    EXPECT_EQ (rangeNews() - before, fromDrag);
    EXPECT_FLOAT_EQ (t.getRow (0)->maximum, mappingOf (20, 9).max);
}

TEST_F (MappingTableTest, AMappingAddedBetweenAValueAndItsNotificationWritesNothing)
{
    auto& t = makeTable();
    learn (20, 9);
    auto* cell = rangeCell (MidiCCEditor::minimumColumn, 0);
    ASSERT_NE (cell, nullptr);
    const int before = rangeNews();

    // The news of another mapping is queued first, the value's notification after it.
    midi().setLearning (true);
    // learn is called directly, so the news of mapping 5 to 4 is queued before the slider's async
    // notification below.
    midi().setLearnTarget (4);
    midi().learn (5);
    midi().setLearning (false);
    cell->getSlider().setValue (0.3, juce::sendNotificationAsync);
    deliver();

    // With the rows rebuilt by that news first, the late value notification writes nothing: min
    // stays 0 and no range message goes out.
    EXPECT_EQ (rangeNews(), before);
    EXPECT_EQ (mappingOf (20, 9).min, 0.0f);
    EXPECT_EQ (t.getNumRows(), 2);
}

TEST_F (MappingTableTest, GlobalWritesTheFileOncePresetTakesItOutAndRefreshesNeverWrite)
{
    auto& t = makeTable();
    learn (21, 11);
    // TestSeam counts the processor's writes of the mapping file.
    const int writes = MidiMessageProcessor::TestSeam::numFileWrites (midi());

    // Combo id 1 is global, shown as scope 0 in the row; the sync notification makes the write
    // happen at once.
    scopeCell (0)->getComboBox().setSelectedId (1, juce::sendNotificationSync);
    deliver();
    EXPECT_EQ (MidiMessageProcessor::TestSeam::numFileWrites (midi()), writes + 1);
    ASSERT_EQ (midi().getGlobalMappings().size(), 1u);
    auto inFile = CCMappingFile::readFile (midi().getMappingFile());
    ASSERT_EQ (inFile.size(), 1u);
    EXPECT_EQ (inFile[0].controller, 21);
    EXPECT_EQ (inFile[0].parameter, 11);
    EXPECT_EQ (t.getRow (0)->scope, 0);

    // Ten refreshes rebuild the combo boxes but add no file write.
    for (int i = 0; i < 10; ++i)
        t.refreshMappings();
    deliver();
    EXPECT_EQ (MidiMessageProcessor::TestSeam::numFileWrites (midi()), writes + 1);
    EXPECT_EQ (scopeCell (0)->getComboBox().getText(), "global");

    // Id 2 returns the mapping to preset scope, which empties both the global list and the file.
    scopeCell (0)->getComboBox().setSelectedId (2, juce::sendNotificationSync);
    deliver();
    EXPECT_TRUE (midi().getGlobalMappings().empty());
    EXPECT_TRUE (CCMappingFile::readFile (midi().getMappingFile()).empty());
}

TEST_F (MappingTableTest, DeleteRemovesTheSelectedRowsMappingAndNothingWithoutOne)
{
    auto& t = makeTable();
    learn (10, 7);
    learn (11, 8);

    // The key as the list gets it when it has the focus.
    const juce::KeyPress deleteKey (juce::KeyPress::deleteKey);
    t.getTable().deselectAllRows();
    // With no row selected, neither the list's delete key nor a direct deleteKeyPressed for row 5,
    // past the two rows, removes anything.
    t.getTable().keyPressed (deleteKey);
    t.deleteKeyPressed (5);
    deliver();
    EXPECT_EQ (t.getNumRows(), 2);

    t.getTable().selectRow (1);
    // Row 1 is controller 11, so its mapping goes and controller 10 remains.
    t.getTable().keyPressed (deleteKey);
    deliver();
    ASSERT_EQ (t.getNumRows(), 1);
    EXPECT_EQ (t.getRow (0)->controller, 10);
    EXPECT_TRUE (midi().getMappingList (11).isEmpty());
}

TEST_F (MappingTableTest, ABackwardsSortLastsUntilTheNextChange)
{
    auto& t = makeTable();
    learn (10, 7);
    learn (40, 8);
    learn (25, 9);

    // false asks for a descending sort by controller.
    t.getTable().getHeader().setSortColumnId (MidiCCEditor::controllerColumn, false);
    deliver();
    EXPECT_EQ (t.getRow (0)->controller, 40);
    EXPECT_EQ (t.getRow (2)->controller, 10);

    // A new mapping rebuilds the rows in ascending controller order again.
    learn (5, 12);
    EXPECT_EQ (t.getRow (0)->controller, 5);
    EXPECT_EQ (t.getRow (3)->controller, 40);
}

TEST_F (MappingTableTest, TheAudioThreadLearningWhileTheTableRefreshes)
{
    auto& t = makeTable();
    midi().setLearning (true);
    midi().setLearnTarget (3);
    std::atomic<bool> stop { false };
    // Plays controllers 1 to 100 in turn with value 1 while learning is on, alongside the 300
    // refreshes on this thread.
    std::thread audio ([&] {
        int cc = 0;
        while (! stop.load())
            real.play ({ juce::MidiMessage::controllerEvent (1, (cc++ % 100) + 1, 1) });
    });
    for (int i = 0; i < 300; ++i)
        t.refreshMappings();
    stop = true;
    audio.join();
    midi().setLearning (false);
    deliver();
    // Every controller played targets parameter 3; the test expects at most one row once learning
    // stops and the news is delivered.
    EXPECT_LE (t.getNumRows(), 1);
}
} // namespace
} // namespace mapping_table_test
