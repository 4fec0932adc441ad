/*
 * Keeps keyboard focus off controls and ends text edits, working from two desktop-wide hooks that
 * the constructor registers and the destructor removes. A press anywhere reaches mouseDown. If a
 * TextEditor holds the focus and the press lands outside it, mouseDown hands the focus back
 * through giveBack to the window keyWindowFor picks. Each focus change makes watch follow the
 * field now being edited, so that field's Return and Escape reach endEdit, which takes the same
 * path. The static helpers need no instance, so pages can call them directly.
 */
#include "gui/framework/KeyboardFocusRule.h"

namespace
{
class WindowFirstTraverser : public juce::KeyboardFocusTraverser
{
public:
    // Returning null is what stops JUCE picking a first child by itself.
    juce::Component* getDefaultComponent (juce::Component*) override { return nullptr; }
};

bool holds (const juce::Component& area, const juce::Component* focused)
{
    return focused != nullptr && (focused == &area || area.isParentOf (focused));
}

bool takesTheKeys (const juce::Component* window)
{
    return window != nullptr && window->getWantsKeyboardFocus() && window->isShowing();
}
} // namespace

KeyboardFocusRule::KeyboardFocusRule (juce::Component& scopeComponent) : scope (scopeComponent)
{
    auto& desktop = juce::Desktop::getInstance();
    desktop.addGlobalMouseListener (this);
    desktop.addFocusChangeListener (this);
}

KeyboardFocusRule::~KeyboardFocusRule()
{
    // Detaches the last watched field before the desktop listeners go.
    watch (nullptr);
    auto& desktop = juce::Desktop::getInstance();
    desktop.removeFocusChangeListener (this);
    desktop.removeGlobalMouseListener (this);
}

void KeyboardFocusRule::refuse (juce::Component& control)
{
    control.setWantsKeyboardFocus (false);
    control.setMouseClickGrabsKeyboardFocus (false);
}

bool KeyboardFocusRule::giveBack (juce::Component& area, juce::Component* window)
{
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    if (! holds (area, focused))
        return false;

    if (window == nullptr)
        window = area.getTopLevelComponent();
    // Skips the grab when the window already holds the focus.
    if (takesTheKeys (window) && window != focused)
        window->grabKeyboardFocus();
    // Still there: the window takes no focus (or the display gave it none).
    if (holds (area, juce::Component::getCurrentlyFocusedComponent()))
        focused->giveAwayKeyboardFocus();
    return true;
}

juce::TextEditor* KeyboardFocusRule::fieldBeingEdited()
{
    return dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent());
}

std::unique_ptr<juce::ComponentTraverser> KeyboardFocusRule::makeTraverser()
{
    return std::make_unique<WindowFirstTraverser>();
}

juce::Component* KeyboardFocusRule::keyWindowFor (juce::Component& field) const
{
    auto* own = field.getTopLevelComponent();
    // A field that is its own top-level window is passed over here.
    if (own != &field && takesTheKeys (own))
        return own;

    // A pop-up window of ours (a menu) keeps the keyboard while it is open:
    // the part of it that passes the keys on to the window takes them.
    auto* window = scope.getTopLevelComponent();
    // Only a field in another top-level window climbs its parents, taking the nearest one that
    // takes the keys.
    if (own != window)
        for (auto* p = field.getParentComponent(); p != nullptr; p = p->getParentComponent())
            if (takesTheKeys (p))
                return p;

    return takesTheKeys (window) ? window : nullptr;
}

void KeyboardFocusRule::endEdit()
{
    if (auto* field = fieldBeingEdited())
        giveBack (*field, keyWindowFor (*field));
}

void KeyboardFocusRule::watch (juce::TextEditor* field)
{
    // The same field again adds no second listener.
    if (watched.getComponent() == field)
        return;
    if (auto* old = watched.getComponent())
        old->removeListener (this);
    watched = field;
    if (field != nullptr)
        field->addListener (this);
}

void KeyboardFocusRule::mouseDown (const juce::MouseEvent& event)
{
    // JUCE has already given the focus to a field that was pressed.
    auto* field = fieldBeingEdited();
    // A press on the field or inside it keeps the edit going.
    if (field == nullptr || holds (*field, event.eventComponent))
        return;
    giveBack (*field, keyWindowFor (*field));
}

void KeyboardFocusRule::globalFocusChanged (juce::Component* focused)
{
    // Told asynchronously: the field is asked again.
    juce::ignoreUnused (focused);
    watch (fieldBeingEdited());
}

void KeyboardFocusRule::textEditorReturnKeyPressed (juce::TextEditor& field)
{
    // Only when the field itself holds the focus, not a child of it.
    if (field.hasKeyboardFocus (false))
        endEdit();
}

void KeyboardFocusRule::textEditorEscapeKeyPressed (juce::TextEditor& field)
{
    if (field.hasKeyboardFocus (false))
        endEdit();
}
