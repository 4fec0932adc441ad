/*
 * Serves the mapping rows to a TableListBox as its model and keeps them in step with the MIDI
 * processor. refreshMappings copies every controller's mapping list into `rows`, and the
 * broadcaster's mapping messages trigger it. Text cells are painted directly; the min/max and type
 * cells get MidiMinMaxSlider and AssignTargetComboBox editors, which call back into
 * userChangedRange and userChangedScope. Edits and the Delete key go only to the processor. `rows`
 * changes locally only for the edited field, a sort, or a rebuild. The constructor does not build
 * rows, so the table stays empty until a refresh.
 */
#include "gui/editor/MidiCCEditor.h"

#include "engine/MidiMessageProcessorInterface.h"
#include "framework/ParameterLayout.h"
#include "framework/ZEKMessage.h"
#include "gui/editor/AssignTargetComboBox.h"
#include "gui/editor/EditorMidiAccess.h"
#include "gui/editor/MidiMinMaxSlider.h"
#include "gui/framework/ZEKPalette.h"

#include <algorithm>

const std::array<MidiCCEditor::ColumnLayout, 5>& MidiCCEditor::columns()
{
    using H = juce::TableHeaderComponent;
    // Equal minimum and maximum widths fix a column's size; min and max may shrink to 0. Only cc#
    // is sortable, only parameter is resizable, and type stays off the column menu.
    static const std::array<ColumnLayout, 5> layouts { {
        { controllerColumn, "cc#", 60, 60, 60, H::visible | H::appearsOnColumnMenu | H::sortable },
        { parameterColumn, "parameter", 150, 150, 150, H::visible | H::resizable | H::appearsOnColumnMenu },
        { minimumColumn, "min", 130, 0, 130, H::visible | H::appearsOnColumnMenu },
        { maximumColumn, "max", 130, 0, 130, H::visible | H::appearsOnColumnMenu },
        { scopeColumn, "type", 110, 110, 110, H::visible },
    } };
    return layouts;
}

MidiCCEditor::MidiCCEditor (ZEKEditorInterface* editorInterface)
    : editor (editorInterface)
{
    // `midi` is read before the table is given this model.
    table.setModel (nullptr);
    midi = editor != nullptr ? editor->getMidiMessageProcessor() : nullptr;
    table.setModel (this);

    table.setColour (juce::ListBox::backgroundColourId, ZEKPalette::colour (ZEKPalette::panelBackground));
    table.setColour (juce::ListBox::outlineColourId, ZEKPalette::colour (ZEKPalette::panelBackground));
    table.setHeaderHeight (20);
    table.setRowHeight (19);
    table.setOutlineThickness (0);
    table.getViewport()->setScrollBarThickness (12);
    // Vertical scrollbar only.
    table.getViewport()->setScrollBarsShown (true, false);

    for (const auto& c : columns())
        table.getHeader().addColumn (c.title, c.id, c.width, c.minimumWidth, c.maximumWidth, c.flags);

    addAndMakeVisible (table);

    // With no broadcaster, no mapping message arrives and rows change only through a direct
    // refreshMappings call.
    broadcaster = editorpages::midiBroadcaster (editor);
    if (broadcaster != nullptr)
        broadcaster->addListener (this);

    setWantsKeyboardFocus (true);
}

MidiCCEditor::~MidiCCEditor()
{
    if (broadcaster != nullptr)
        broadcaster->removeListener (this);
    // The model is detached before `rows` goes, so the table cannot ask this half-destroyed model
    // for rows.
    table.setModel (nullptr);
    rows.clear();
}

void MidiCCEditor::refreshMappings()
{
    // Cleared first, so a missing processor leaves the table empty rather than stale.
    rows.clear();

    if (midi != nullptr)
    {
        // Each list is a copy the processor takes under its lock, so the
        // audio thread learning meanwhile cannot change what is read here.
        for (int c = 0; c < 128; ++c)
            for (const auto& entry : midi->getMappingList (c))
            {
                MidiCCEditorRow row;
                row.controller = entry.controller;
                row.parameter = entry.parameter;
                // A parameter outside 0..numParameters-1, such as the default -1, keeps an empty
                // name.
                if (editor != nullptr && entry.parameter >= 0 && entry.parameter < numParameters)
                    row.name = editor->getParameterName (entry.parameter);
                row.minimum = entry.min;
                row.maximum = entry.max;
                row.scope = entry.scope;
                rows.push_back (row);
            }
    }

    // The table asks again for the row count and the cell components.
    table.updateContent();
}

const MidiCCEditorRow* MidiCCEditor::getRow (int row) const
{
    // Out-of-range rows give null, which paintCell and refreshComponentForCell treat as having no
    // content.
    return row >= 0 && row < (int) rows.size() ? &rows[(size_t) row] : nullptr;
}

int MidiCCEditor::getNumRows()
{
    return (int) rows.size();
}

juce::Colour MidiCCEditor::selectedRowColour()
{
    return ZEKPalette::colour (ZEKPalette::panelBackground).brighter (0.2f);
}

void MidiCCEditor::paintRowBackground (juce::Graphics& g, int, int, int, bool selected)
{
    g.fillAll (selected ? selectedRowColour() : ZEKPalette::colour (ZEKPalette::panelBackground));
}

void MidiCCEditor::paintCell (juce::Graphics& g, int rowNumber, int column, int width, int height, bool)
{
    const auto* row = getRow (rowNumber);
    if (row == nullptr)
        return;

    juce::String text;
    int x = 0;
    // The type column is left to its combo box; minimum and maximum show three decimals, so 0.5
    // shows as 0.500.
    switch (column)
    {
        case controllerColumn: text = juce::String (row->controller); x = 2; break;
        case parameterColumn: text = row->name; x = 4; break;
        case minimumColumn: text = juce::String (row->minimum, 3); x = 2; break;
        case maximumColumn: text = juce::String (row->maximum, 3); x = 0; break;
        default: return;
    }

    g.setColour (ZEKPalette::colour (ZEKPalette::text));
    g.setFont (14.0f);
    g.drawFittedText (text, x, 2, width - 4, height - 4, juce::Justification::centredLeft, 1);
}

juce::Component* MidiCCEditor::refreshComponentForCell (int rowNumber, int column, bool, juce::Component* existing)
{
    const auto* row = getRow (rowNumber);

    if (row != nullptr && (column == minimumColumn || column == maximumColumn))
    {
        // The table hands over `existing` and owns what is returned, so a component of another
        // type is deleted before a new one is made.
        auto* cell = dynamic_cast<MidiMinMaxSlider*> (existing);
        if (cell == nullptr)
        {
            delete existing;
            cell = new MidiMinMaxSlider (*this);
        }
        // Reused editors are re-pointed to whatever row now sits in this slot, with that row's
        // value.
        cell->show (rowNumber, column, column == minimumColumn ? row->minimum : row->maximum);
        return cell;
    }

    if (row != nullptr && column == scopeColumn)
    {
        auto* cell = dynamic_cast<AssignTargetComboBox*> (existing);
        if (cell == nullptr)
        {
            delete existing;
            cell = new AssignTargetComboBox (*this);
        }
        cell->show (rowNumber, row->scope);
        return cell;
    }

    // Other columns or a vanished row get no component, and any old one is freed.
    delete existing;
    return nullptr;
}

void MidiCCEditor::userChangedRange (int rowNumber, int column, float value)
{
    if (rowNumber < 0 || rowNumber >= (int) rows.size() || midi == nullptr)
        return;

    auto& row = rows[(size_t) rowNumber];
    // Picks the field the column names; any other column returns before anything is written.
    float& target = column == minimumColumn ? row.minimum : row.maximum;
    if (column != minimumColumn && column != maximumColumn)
        return;
    // An unchanged value sends nothing, for example a drag that ends where it began.
    if (target == value)
        return;

    target = value;
    const int controller = row.controller;
    const int parameter = row.parameter;
    // Both bounds always go together, so editing the minimum resends the row's current maximum
    // unchanged.
    midi->setMappingRange (controller, parameter, row.minimum, row.maximum);
    // The painted text follows the new value at once, without a rebuild.
    table.repaintRow (rowNumber);
}

void MidiCCEditor::userChangedScope (int rowNumber, int scope)
{
    // Only 0 and 1 are accepted.
    if (rowNumber < 0 || rowNumber >= (int) rows.size() || midi == nullptr || scope < 0 || scope > 1)
        return;

    auto& row = rows[(size_t) rowNumber];
    if (row.scope == scope)
        return;

    // The call may rewrite the mapping file; the row is told first, from copies.
    const auto copy = row;
    row.scope = scope;
    midi->setMappingScope (copy.controller, copy.parameter, scope, copy.minimum, copy.maximum);
}

void MidiCCEditor::sortOrderChanged (int column, bool forwards)
{
    if (column != controllerColumn)
        return;

    // A stable sort keeps mappings that share a controller in processor order, for example two on
    // cc 7. The next rebuild restores ascending controller order.
    std::stable_sort (rows.begin(), rows.end(), [forwards] (const MidiCCEditorRow& a, const MidiCCEditorRow& b) {
        return forwards ? a.controller < b.controller : a.controller > b.controller;
    });
    // The cell editors are rebound to the rows' new positions.
    table.updateContent();
    table.repaint();
}

void MidiCCEditor::deleteKeyPressed (int lastRowSelected)
{
    const auto* row = getRow (lastRowSelected);
    if (row == nullptr || midi == nullptr)
        return;

    // The row goes when the processor's removal news comes back.
    midi->removeMapping (row->controller, row->parameter);
}

long MidiCCEditor::handleZEKMessage (ZEKMessage* message)
{
    if (message == nullptr)
        return 0;

    switch (message->type)
    {
        case ZEKMessageType::msgMappingAdded:
        case ZEKMessageType::msgMappingRemoved:
            refreshMappings();
            break;
        case ZEKMessageType::msgMappingsReplaced:
            refreshMappings();
            // A replaced set also repaints the whole component, not just the table.
            repaint();
            break;
        default:
            break;
    }
    return 0;
}

void MidiCCEditor::paint (juce::Graphics& g)
{
    g.setColour (ZEKPalette::colour (ZEKPalette::controlBackground));
    // The component's own background is a rounded panel with a 4-pixel radius behind the table.
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 4.0f);
}
