/*
 * Wraps a combo box for the mapping table's scope column, with id 1 for "global" and id 2 for
 * "preset". show records the row and selects silently. A user choice is passed to the table as
 * userChangedScope (row, item index).
 */
#include "gui/editor/AssignTargetComboBox.h"

#include "gui/editor/MidiCCEditor.h"
#include "gui/framework/ZEKComboBox.h"

AssignTargetComboBox::AssignTargetComboBox (MidiCCEditor& table)
    : owner (table), box (std::make_unique<ZEKComboBox> ("cb", true))
{
    box->addItem ("global", 1);
    box->addItem ("preset", 2);
    box->justification = juce::Justification::left;
    box->setJustificationType (juce::Justification::left);
    box->addListener (this);
    addAndMakeVisible (*box);
}

AssignTargetComboBox::~AssignTargetComboBox()
{
    box->removeListener (this);
}

juce::ComboBox& AssignTargetComboBox::getComboBox() noexcept
{
    return *box;
}

void AssignTargetComboBox::show (int rowNumber, int scope)
{
    row = rowNumber;
    // Any non-zero scope shows "preset".
    box->setSelectedId (scope != 0 ? 2 : 1, juce::dontSendNotification);
}

void AssignTargetComboBox::resized()
{
    box->setBounds (getLocalBounds());
}

void AssignTargetComboBox::comboBoxChanged (juce::ComboBox*)
{
    // Uses the index, not the id, so the table receives 0 for global and 1 for preset. A result of
    // -1 (nothing selected) is ignored.
    const int index = box->getSelectedItemIndex();
    if (index >= 0)
        owner.userChangedScope (row, index);
}
