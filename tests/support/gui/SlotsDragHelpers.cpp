/*
 * Turns the synthesizer's connection records into comparable keys, logs adds and removes as they
 * are announced, and drives real drag-and-drop with helpers that wait for a drag's end or cancel
 * it through the drag image. StepScript queues test steps one message-loop turn apart so they can
 * run inside a modal call the test makes afterwards. A shared flag lets its queued callbacks tell
 * whether the script still exists.
 */
#include "tests/support/gui/SlotsDragHelpers.h"

#include "engine/OrvaneSynthesizer.h"
#include "framework/ConnectionRecord.h"
#include "framework/ModuleIdentifier.h"
#include "framework/ZEKMessage.h"
#include "tests/support/MessageManagerFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace guitest
{
ConnectionKey ConnectionKey::of (const ConnectionRecord& r)
{
    ConnectionKey k;
    // A record without a destination or source identifier gets -1 there, the same as a default
    // key.
    k.module = r.destinationIdentifier != nullptr ? r.destinationIdentifier->moduleId : -1;
    k.input = r.destinationInput;
    k.slot = r.slot;
    k.source = r.requestedSourceIdentifier != nullptr ? r.requestedSourceIdentifier->moduleId : -1;
    k.pin = r.requestedSourceOutput;
    k.amount = r.amount;
    return k;
}

std::string ConnectionKey::text() const
{
    std::ostringstream s;
    s << source << "/" << pin << " -> " << module << "." << input << "#" << slot << " @"
      << juce::String (amount, 3).toStdString();
    return s.str();
}

bool ConnectionKey::operator== (const ConnectionKey& o) const
{
    // Integer fields must match exactly; amounts match within 1e-4, so 0.5 and 0.50005 count as
    // equal.
    return module == o.module && input == o.input && slot == o.slot && source == o.source && pin == o.pin
           && std::abs (amount - o.amount) < 1.0e-4f;
}

std::vector<ConnectionKey> connectionsOf (OrvaneSynthesizer& synth)
{
    std::vector<ConnectionKey> keys;
    for (auto* r : synth.getConnectionRecords())
        keys.push_back (ConnectionKey::of (*r));
    return keys;
}

std::vector<ConnectionKey> connectionsInto (OrvaneSynthesizer& synth, int module, int input)
{
    std::vector<ConnectionKey> keys;
    // Filters on module and input only, so every slot and source into that input is kept, in list
    // order.
    for (const auto& k : connectionsOf (synth))
        if (k.module == module && k.input == input)
            keys.push_back (k);
    return keys;
}

std::string ConnectionLog::describe (const char* verb, const ConnectionRecord& r)
{
    return std::string (verb) + " " + ConnectionKey::of (r).text();
}

ConnectionLog::ConnectionLog (OrvaneSynthesizer& s) : synth (s)
{
    listener.onMessage = [this] (ZEKMessage* m)
    {
        // The record is read only inside this callback, while it is alive, so the text is built at
        // once rather than keeping the pointer.
        if (m == nullptr || m->pointerParam == nullptr)
            return;
        const auto& r = *static_cast<const ConnectionRecord*> (m->pointerParam);
        if (m->type == ZEKMessageType::msgConnectionAdded)
            entries.push_back (describe ("add", r));
        else if (m->type == ZEKMessageType::msgConnectionRemoved)
            entries.push_back (describe ("remove", r));
    };
    // Paired with the removal in the destructor, so the log must not outlive the synthesizer.
    synth.addDirectListener (&listener);
}

ConnectionLog::~ConnectionLog()
{
    synth.removeDirectListener (&listener);
}

bool waitForDragEnd (juce::DragAndDropContainer& container, int timeoutMs)
{
    const bool ended = testsupport::pumpMessages ([&container] { return ! container.isDragAndDropActive(); }, timeoutMs);
    // Drained even after a time-out, so the focus change that follows the drag's end has happened
    // before the test checks focus.
    testsupport::drainMessages();   // the focus return after the end
    return ended;
}

void pressEscapeDuringDrag (juce::Component& container, InputDriver& driver)
{
    for (auto* child : container.getChildren())
    {
        bool clicks = true, childClicks = true;
        child->getInterceptsMouseClicks (clicks, childClicks);
        // The drag image is taken to be a child that wants focus, stays on top, takes no clicks
        // itself and is not a drop target; the first such child is used.
        if (child->getWantsKeyboardFocus() && dynamic_cast<juce::DragAndDropTarget*> (child) == nullptr
            && ! clicks && child->isAlwaysOnTop())
        {
            // When the image holds the focus, the key goes through the window as a real press;
            // otherwise it is handed straight to the image.
            if (child->hasKeyboardFocus (false))
                driver.keyPress (container, juce::KeyPress (juce::KeyPress::escapeKey));
            else
                child->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
            testsupport::drainMessages();
            return;
        }
    }
    // Reached only when no child matched, so a call with no drag running fails the test.
    ADD_FAILURE() << "no drag image in the container";
}

//==============================================================================
StepScript::StepScript() : alive (std::make_shared<bool> (true)) {}

StepScript::~StepScript()
{
    *alive = false;
}

StepScript& StepScript::then (std::function<void()> step)
{
    steps.push_back (std::move (step));
    blocking.push_back (false);
    return *this;
}

StepScript& StepScript::thenBlocking (std::function<void()> step)
{
    steps.push_back (std::move (step));
    blocking.push_back (true);
    return *this;
}

void StepScript::queueNext()
{
    // The callback uses this only when the token still locks and reads true, so a step queued
    // before the script was destroyed is dropped.
    std::weak_ptr<bool> token = alive;
    juce::MessageManager::callAsync ([this, token]
    {
        if (auto t = token.lock(); t != nullptr && *t)
            runNext();
    });
}

void StepScript::start()
{
    started = true;
    queueNext();
}

void StepScript::runNext()
{
    if (next >= steps.size())
        return;
    auto step = steps[next];
    const bool blocks = blocking[next];
    ++next;
    // A blocking step does not return until its modal loop ends, so the next step is queued before
    // it runs and then runs inside that loop. A plain step queues the next one only after it
    // returns, so steps it adds to the list are picked up too.
    if (blocks && next < steps.size())
        queueNext();
    step();
    if (! blocks && next < steps.size())
        queueNext();
}

bool StepScript::finish (int timeoutMs)
{
    if (! started)
        start();
    // Starts the script if start was never called, then pumps until next reaches the end of the
    // list or time runs out.
    return testsupport::pumpMessages ([this] { return done(); }, timeoutMs);
}
} // namespace guitest
