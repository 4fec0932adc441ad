#pragma once

// The one keyboard-focus rule of the interface. The computer keyboard plays
// notes through the window that shows the editor, so:
// - controls never take the keyboard focus, not even from a click;
// - a text field takes it while it is edited, and the edit ends on Return,
//   on Escape, on a press anywhere outside the field (a control, a panel's
//   background, the toolbar, a drawer tab, another window of ours), and when
//   the field stops showing (its page switches, its dialog or pop-up goes);
// - when an edit ends the focus goes back to that window, or, where the
//   window takes none (a plug-in's host), is dropped; it never moves on to
//   another text field by itself. A pop-up menu holds the keyboard while it
//   is open; there the component of the pop-up that passes the keys on to
//   the window takes them.
//
// The editor owns one rule, which watches every press and every focus change
// of the process. Pages that must keep the rule without an editor (tests
// build them alone) call giveBack themselves. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

class KeyboardFocusRule : private juce::MouseListener,
                          private juce::FocusChangeListener,
                          private juce::TextEditor::Listener
{
public:
    // `scope`: the editor; its window is where the keys go back to.
    explicit KeyboardFocusRule (juce::Component& scope);
    ~KeyboardFocusRule() override;

    // A control: no focus, not from a click either.
    static void refuse (juce::Component& control);

    // When `area` or anything in it holds the focus, hands it to `window`
    // (the area's own top-level window when null) if that window takes the
    // focus, and drops it otherwise. False when the area held no focus.
    static bool giveBack (juce::Component& area, juce::Component* window = nullptr);

    // The text field now being edited, or null.
    static juce::TextEditor* fieldBeingEdited();

    // A keyboard-focus traverser that never picks a component by itself:
    // when JUCE moves the focus off a component that goes (a page switched,
    // a dialog closed), the focus climbs to the window instead of landing in
    // the first text field it finds. Editors return it from
    // createKeyboardFocusTraverser; a dialog that wants its first field to
    // take the focus is a keyboard-focus container of its own.
    static std::unique_ptr<juce::ComponentTraverser> makeTraverser();

private:
    // Where the keys go back to from a field: its own top-level window when
    // that takes the focus; in a pop-up window, the pop-up's relay; else the
    // editor's window; null when none takes the focus.
    juce::Component* keyWindowFor (juce::Component& field) const;
    void endEdit();
    void watch (juce::TextEditor* field);

    void mouseDown (const juce::MouseEvent& event) override;
    void globalFocusChanged (juce::Component* focused) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;

    juce::Component& scope;
    // The field whose Return and Escape end its edit.
    juce::Component::SafePointer<juce::TextEditor> watched;

    JUCE_DECLARE_NON_COPYABLE (KeyboardFocusRule)
};
