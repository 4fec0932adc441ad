/*
 * Helpers each learnable control uses to manage its MIDI-learn overlay and to reach its parameter
 * through the editor. setLearnMode builds the overlay as a child that covers the whole host, or
 * destroys it, and keeps the caller's shown flag in step. currentController and findInfo walk from
 * the editor to its MIDI processor or parameter store, and give -1 or null as soon as a link in
 * that chain is missing. The caller owns both the overlay pointer and the flag, so the helpers
 * keep no state of their own.
 */
#include "gui/framework/WidgetLearnOverlay.h"

#include "engine/MidiMessageProcessorInterface.h"
#include "framework/ParameterInfo.h"
#include "framework/ParameterManagerBaseInterface.h"
#include "gui/framework/ZEKEditorInterface.h"

namespace widgetlearn
{
void setLearnMode (bool on, std::unique_ptr<MidiLearnToggleButton>& overlay, bool& shown,
                   juce::Component& host, ZEKEditorInterface* editor, int parameterIndex,
                   int assignedCc, const ParameterInfo* info)
{
    // A parameter with no record, or whose hostVisible is 0, gets no overlay either way, and
    // overlay and shown are left exactly as they were.
    if (info == nullptr || info->hostVisible == 0)
        return;

    if (on)
    {
        // An existing overlay means learn mode is already on, so a repeated on call does not build
        // a second overlay.
        if (overlay != nullptr)
            return;
        overlay = std::make_unique<MidiLearnToggleButton> (editor, parameterIndex, assignedCc, juce::String());
        // The overlay spans the host from its origin so it takes every click on the control; the
        // bounds are set only here, once.
        overlay->setBounds (0, 0, host.getWidth(), host.getHeight());
        host.addAndMakeVisible (*overlay);
        // Raises the overlay above children added earlier; false means it does not take keyboard
        // focus.
        overlay->toFront (false);
        shown = true;
        return;
    }

    if (overlay == nullptr)
        return;
    // Deleting the JUCE component also detaches it from the host.
    overlay.reset();
    shown = false;
}

int currentController (ZEKEditorInterface* editor, int parameterIndex)
{
    // Any missing link, or a nonzero status from getCCForParam, gives -1.
    if (editor == nullptr)
        return -1;
    auto* midi = editor->getMidiMessageProcessor();
    if (midi == nullptr)
        return -1;
    // Starts at -1, which is what is returned unless the lookup writes another value.
    int controller = -1;
    if (midi->getCCForParam (parameterIndex, &controller) != 0)
        return -1;
    return controller;
}

void sendOscName (ZEKEditorInterface* editor, const ParameterInfo* info)
{
    // Nothing is sent unless both are present; the editor passes the identifier on to its OSC text
    // listeners.
    if (editor != nullptr && info != nullptr)
        editor->sendOscControlName (info->identifier);
}

ParameterInfo* findInfo (ZEKEditorInterface* editor, int parameterIndex)
{
    if (editor == nullptr)
        return nullptr;
    // A missing store gives null, just as a missing editor does.
    auto* store = editor->getParameterManager();
    return store != nullptr ? store->getParameterInfo (parameterIndex) : nullptr;
}
} // namespace widgetlearn
