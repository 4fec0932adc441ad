#pragma once

// The controller-mapping table of the "control" page: one row per live
// mapping of the MIDI processor (controller, parameter name, minimum,
// maximum, scope), rebuilt from the processor on every mapping added,
// removed or replaced. Minimum, maximum and scope are edited in place; the
// Delete key removes the selected row's mapping.
//
// Only a user's edit writes to the MIDI processor, and it names the mapping
// by the (controller, parameter) of the row at that moment: a rebuild only
// shows values, so it never writes a range or rewrites the mapping file.
// Message thread only.

#include "framework/ZEKMessageListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <vector>

class MidiMessageProcessorInterface;
class ZEKEditorInterface;
class ZEKMessageBroadcaster;

struct MidiCCEditorRow
{
    int controller = 0;
    int parameter = -1;
    juce::String name;
    float minimum = 0.0f;
    float maximum = 1.0f;
    int scope = 1;   // 0 global, 1 preset
};

class MidiCCEditor : public juce::Component,
                     public juce::TableListBoxModel,
                     public ZEKMessageListener
{
public:
    enum ColumnIds
    {
        controllerColumn = 1,
        parameterColumn = 2,
        minimumColumn = 3,
        maximumColumn = 4,
        scopeColumn = 5
    };

    struct ColumnLayout
    {
        int id;
        const char* title;
        int width, minimumWidth, maximumWidth;
        int flags;   // juce::TableHeaderComponent::ColumnPropertyFlags
    };

    // The columns in their order on the header.
    static const std::array<ColumnLayout, 5>& columns();

    explicit MidiCCEditor (ZEKEditorInterface* editor);
    ~MidiCCEditor() override;

    // Rebuilds the rows from the MIDI processor, controller 0 to 127, each
    // controller's mappings in list order, and updates the table.
    void refreshMappings();

    int getNumRows() override;
    void paintRowBackground (juce::Graphics& g, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics& g, int row, int column, int width, int height, bool selected) override;
    juce::Component* refreshComponentForCell (int row, int column, bool selected, juce::Component* existing) override;
    void sortOrderChanged (int column, bool forwards) override;
    void deleteKeyPressed (int lastRowSelected) override;

    // -20110, -20111 rebuild; -20120 rebuilds and repaints; anything else is ignored. 0.
    long handleZEKMessage (ZEKMessage* message) override;

    void paint (juce::Graphics& g) override;

    // A user's edit of a cell editor in `row`: written for the mapping that
    // row shows now; nothing for a row that no longer exists or an unchanged value.
    void userChangedRange (int row, int column, float value);
    void userChangedScope (int row, int scope);

    const MidiCCEditorRow* getRow (int row) const;
    juce::TableListBox& getTable() noexcept { return table; }

    // The selected row's colour: the background brightened by 0.2.
    static juce::Colour selectedRowColour();

private:
    ZEKEditorInterface* editor = nullptr;            // not owned
    MidiMessageProcessorInterface* midi = nullptr;   // not owned
    ZEKMessageBroadcaster* broadcaster = nullptr;
    juce::TableListBox table;
    std::vector<MidiCCEditorRow> rows;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiCCEditor)
};
