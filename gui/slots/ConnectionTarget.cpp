/*
 * A drop zone for one input slot of a destination module that mirrors and edits the synthesizer's
 * matching ConnectionRecord. Reports through connectionAdded and connectionRemoved, or a scan by
 * findConnection, keep record, colour, amount and connected current. A press on a connected zone
 * opens the amount pop-up. Moving on closes it and starts a drag of the zone's own connection,
 * held in dragSource and dragSourcePin. While a drag rests over a zone, itemDragEnter puts what
 * the zone held into the saved fields and adds a preview connection. itemDragExit removes the
 * preview and re-adds the saved one, and itemDropped resets the flags. Zones and dots reach one
 * another through the connection manager's lists.
 */
#include "gui/slots/ConnectionTarget.h"

#include "dsp/MathConstants.h"
#include "engine/OrvaneSynthesizer.h"
#include "framework/ConnectionRecord.h"
#include "framework/ModuleIdentifier.h"
#include "framework/ZEKGUIConnectionManager.h"
#include "gui/framework/AlphaByte.h"
#include "gui/framework/ZEKEditorInterface.h"
#include "gui/framework/ZEKPalette.h"
#include "gui/slots/ConnectionAmountPopup.h"
#include "gui/slots/ConnectionDragDescription.h"
#include "gui/slots/ConnectionSource.h"

#include <cmath>

namespace
{
bool hasDescription (const juce::DragAndDropTarget::SourceDetails& details, const char* text)
{
    // Only a string description equal to the given text counts.
    return details.description.isString() && details.description.toString() == text;
}

void callAllSources (ZEKEditorInterface* editor, const std::function<void (GUIConnectionSourceListener&)>& call)
{
    auto* manager = editor->getConnectionManager();
    if (manager == nullptr)
        return;
    // Does nothing when the editor has no connection manager.
    for (int i = 0; i < manager->connectionSources.size(); ++i)
        call (*manager->connectionSources.getUnchecked (i));
}

const juce::Rectangle<float> centreDot { 3.0f, 3.0f, 5.5f, 5.5f };
const juce::Rectangle<float> outline { 1.0f, 1.0f, 9.5f, 9.5f };
const juce::Rectangle<float> arcBox { 0.0f, 0.0f, 11.5f, 11.5f };
} // namespace

ConnectionTarget::ConnectionTarget (ZEKEditorInterface* e, ModuleIdentifierBase* destination, int input, int slot)
    : owner (e), destinationModule (destination), inputIndex (input), connectionSlot (slot)
{
    // A press must not move the focus: the held notes would stop.
    refuseKeyboardFocus (*this);
    // Paired with the removal in the destructor.
    owner->addConnectionListener (this);
}

ConnectionTarget::~ConnectionTarget()
{
    owner->removeConnectionListener (this);
    // The pop-up goes before the children are deleted; its deletion also ends its modal loop.
    hideAmountPopup();
    deleteAllChildren();
}

float ConnectionTarget::limitAmount (float value) noexcept
{
    // NaN shows as 0 rather than passing through jlimit; 1.7 becomes 1.0.
    if (std::isnan (value))
        return 0.0f;
    return juce::jlimit (-1.0f, 1.0f, value);
}

OrvaneSynthesizer* ConnectionTarget::synthesizer() const
{
    return owner->getSynthesizer();
}

bool ConnectionTarget::matches (const ConnectionRecord& r) const noexcept
{
    // Matches on module id, input and slot; a null identifier never matches.
    return r.destinationIdentifier != nullptr && destinationModule != nullptr
           && r.destinationIdentifier->moduleId == destinationModule->moduleId && r.destinationInput == inputIndex
           && r.slot == connectionSlot;
}

ConnectionRecord* ConnectionTarget::writableRecord (const ConnectionRecord* added) const
{
    // The report hands the list's own element as const: find it in the list.
    if (auto* synth = synthesizer())
        for (auto* element : synth->getConnectionRecords())
            if (element == added)
                return element;
    return nullptr;
}

void ConnectionTarget::takeRecord (ConnectionRecord* found)
{
    record = found;
    // Without a requested source, a fixed colour is used.
    colour = found->requestedSourceIdentifier != nullptr
                 ? getModulationSourceColour (found->requestedSourceIdentifier->moduleId, found->requestedSourceOutput)
                 : juce::Colour (0xFF000000u);
    amount = limitAmount (found->amount);
    connected = true;
}

//==============================================================================
void ConnectionTarget::findConnection()
{
    // The first matching element wins; with no match, or no synthesizer, the zone shows empty.
    if (auto* synth = synthesizer())
    {
        for (auto* element : synth->getConnectionRecords())
        {
            if (element != nullptr && matches (*element))
            {
                takeRecord (element);
                return;
            }
        }
    }
    record = nullptr;
    connected = false;
}

void ConnectionTarget::connectionAdded (const ConnectionRecord* added, bool showPopup)
{
    // Reports for other zones are ignored.
    if (added == nullptr || ! matches (*added))
        return;

    if (auto* element = writableRecord (added))
    {
        takeRecord (element);
    }
    else
    {
        // Not in the list (no synthesizer): shown, but nothing writes through it.
        colour = added->requestedSourceIdentifier != nullptr
                     ? getModulationSourceColour (added->requestedSourceIdentifier->moduleId, added->requestedSourceOutput)
                     : juce::Colour (0xFF000000u);
        amount = limitAmount (added->amount);
        // With no record, the hover, drag and take-out code returns early for this zone.
        record = nullptr;
        connected = true;
    }
    repaint();

    // A pop-up opens only when the report asks for one and none is open.
    if (showPopup && amountPopup == nullptr)
        showAmountSlider();
}

void ConnectionTarget::connectionRemoved (int moduleId, int input, int slot)
{
    // Matched by id, input and slot rather than by record, which may already be gone.
    if (destinationModule == nullptr || moduleId != destinationModule->moduleId || input != inputIndex
        || slot != connectionSlot)
        return;

    record = nullptr;
    connected = false;
    // The slider writes through the record: its pop-up goes with it.
    hideAmountPopup();
    repaint();
}

void ConnectionTarget::setDropHighlight (bool on)
{
    // Only empty zones light up as drop places.
    if (connected)
        return;
    dropHighlight = on;
    repaint();
}

void ConnectionTarget::setPopupSide (int side)
{
    // Sides outside 0..3 are ignored and the previous side stays.
    if (side >= 0 && side <= 3)
        popupSide = side;
}

void ConnectionTarget::hideAmountPopup()
{
    if (amountPopup == nullptr)
        return;
    // Cleared first: the deletion ends the modal loop, which may call back.
    auto* popup = amountPopup;
    amountPopup = nullptr;
    delete popup;
}

void ConnectionTarget::hideAllAmountPopups()
{
    auto* manager = owner->getConnectionManager();
    if (manager == nullptr)
        return;
    // Includes this zone.
    for (int i = 0; i < manager->connectionListeners.size(); ++i)
        manager->connectionListeners.getUnchecked (i)->hideAmountPopup();
}

void ConnectionTarget::callAllZones (void (ZEKGUIConnectionListener::*call) (bool), bool on)
{
    auto* manager = owner->getConnectionManager();
    if (manager == nullptr)
        return;
    for (int i = 0; i < manager->connectionListeners.size(); ++i)
        (manager->connectionListeners.getUnchecked (i)->*call) (on);
}

//==============================================================================
void ConnectionTarget::paint (juce::Graphics& g)
{
    const float a = moduleAlpha;
    if (connected)
    {
        // The module's fade 0..1 maps to an alpha of 0.25..1, so a fully faded zone still shows
        // its dot.
        const auto shown = colour.withAlpha (alphaByte (0.75f * a + 0.25f));
        g.setColour (shown);
        g.fillEllipse (centreDot);

        g.setColour (juce::Colour (0xFF464646u));
        g.drawEllipse (outline, 1.0f);

        // The amount maps from -1..1 to v in 0..1, and the arc ends at (2v+1)π. Amount 0 gives 2π,
        // the start, so nothing is drawn. Amount 1 gives 3π and amount -1 gives π, half a turn in
        // opposite directions.
        const float v = 0.5f * limitAmount (amount) + 0.5f;
        const auto twoPi = static_cast<float> (maths::twoPi);
        const float end = (2.0f * v + 1.0f) * static_cast<float> (maths::pi);
        if (std::abs (end - twoPi) > 1.0e-6f)
        {
            juce::Path arc;
            // An inner proportion of 0.7 draws a ring segment, not a filled wedge.
            arc.addPieSegment (arcBox, twoPi, end, 0.7f);
            g.setColour (shown);
            g.fillPath (arc);
        }
        return;
    }

    // The lit ring has a fixed alpha; otherwise the alpha follows the fade, from 0.1 at 0 to 0.25
    // at 1.
    const auto ring = dropHighlight ? juce::Colours::white.withAlpha ((juce::uint8) 0x66)
                                    : juce::Colours::white.withAlpha (alphaByte (0.15f * a + 0.1f));
    g.setColour (ring);
    g.drawEllipse (outline, 1.0f);
}

//==============================================================================
void ConnectionTarget::mouseEnter (const juce::MouseEvent&)
{
    if (! connected || record == nullptr)
        return;
    auto* source = record->requestedSourceIdentifier;
    const int pin = record->requestedSourceOutput;
    // Rings the dot this connection comes from; source and output are captured by value.
    callAllSources (owner, [source, pin] (GUIConnectionSourceListener& s) { s.highlight (source, pin); });
}

void ConnectionTarget::mouseExit (const juce::MouseEvent&)
{
    if (! connected || record == nullptr)
        return;
    auto* source = record->requestedSourceIdentifier;
    const int pin = record->requestedSourceOutput;
    callAllSources (owner, [source, pin] (GUIConnectionSourceListener& s) { s.unhighlight (source, pin); });
}

void ConnectionTarget::mouseDown (const juce::MouseEvent&)
{
    // Cleared before the pop-up's loop: the zone may be gone when it returns.
    dragLocked = false;

    if (connected && amountPopup == nullptr)
    {
        // At most one amount pop-up in the editor.
        hideAllAmountPopups();
        showAmountSlider();
    }
}

void ConnectionTarget::mouseDrag (const juce::MouseEvent&)
{
    // Set once the zone's own connection has come back to it during this press; later moves do
    // nothing.
    if (dragLocked)
        return;

    // A press opened the pop-up; moving on turns the press into a drag.
    hideAmountPopup();

    if (! connected || record == nullptr)
        return;

    // Stored before startDragging, because isInterestedInDragSource and itemDragEnter of every
    // zone, this one included, read them.
    dragSource = record->requestedSourceIdentifier;
    dragSourcePin = record->requestedSourceOutput;

    auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this);
    if (container == nullptr || container->isDragAndDropActive())
        return;

    // Entering this zone runs inside startDragging and re-adds the connection.
    juce::Component::SafePointer<ConnectionTarget> self (this);
    container->startDragging (juce::var (ConnectionDragDescription::target), this,
                              juce::ScaledImage (ConnectionSource::makeDragImage (colour, 26, 26)), false, nullptr,
                              nullptr);
    // The zone may have been deleted during startDragging.
    if (self == nullptr)
        return;
    // restoreAfterCancelledDrag acts only when this is true.
    ownDragHeld = container->isDragAndDropActive();

    callAllZones (&ZEKGUIConnectionListener::setDropHighlight, true);
    // Set directly, since setDropHighlight does nothing while this zone is connected.
    dropHighlight = true;
    repaint();
}

void ConnectionTarget::mouseUp (const juce::MouseEvent& e)
{
    ownDragHeld = false;

    // Edges count as inside.
    const auto p = e.position;
    // A release outside the zone forgets the carried connection; one inside keeps it.
    if (p.x < 0.0f || p.y < 0.0f || p.x > (float) getWidth() || p.y > (float) getHeight())
    {
        dragSource = nullptr;
        dragSourcePin = -1;
    }

    // Clears every dot's ring and every zone's light.
    callAllSources (owner, [] (GUIConnectionSourceListener& s) { s.clearHighlight(); });
    callAllZones (&ZEKGUIConnectionListener::setDropHighlight, false);
    // The own light too: a connection back on this zone ignores the call
    // above, and the light would show once it goes.
    dropHighlight = false;
    repaint();
}

//==============================================================================
bool ConnectionTarget::isInterestedInDragSource (const SourceDetails& details)
{
    auto* component = details.sourceComponent.get();
    if (hasDescription (details, ConnectionDragDescription::source))
    {
        auto* source = dynamic_cast<ConnectionSource*> (component);
        // A zone that is already previewing keeps answering yes, so it still gets its exit or
        // drop.
        return (source != nullptr && source->sourceModule != nullptr) || dragOver;
    }
    if (hasDescription (details, ConnectionDragDescription::target))
    {
        auto* zone = dynamic_cast<ConnectionTarget*> (component);
        // The dragging zone must still carry a connection; a release outside cleared it.
        return (zone != nullptr && zone->dragSource != nullptr) || dragOver;
    }
    return false;
}

void ConnectionTarget::takeOutHeldConnection()
{
    if (! connected || record == nullptr)
        return;
    savedSource = record->requestedSourceIdentifier;
    savedSourcePin = record->requestedSourceOutput;
    savedAmount = amount;
    // Kept until an exit or a drop re-adds the saved connection.
    saved = true;
    if (auto* synth = synthesizer())
        synth->removeConnection (record);
}

void ConnectionTarget::addHere (ModuleIdentifierBase* source, int sourcePin, float value)
{
    if (source == nullptr || destinationModule == nullptr)
        return;
    if (auto* synth = synthesizer())
        synth->addConnection (source, sourcePin, destinationModule, inputIndex, connectionSlot, value);
}

void ConnectionTarget::itemDragEnter (const SourceDetails& details)
{
    auto* component = details.sourceComponent.get();

    if (hasDescription (details, ConnectionDragDescription::source))
    {
        auto* source = dynamic_cast<ConnectionSource*> (component);
        if (source == nullptr || source->sourceModule == nullptr)
            return;

        dragOver = true;
        takeOutHeldConnection();
        // The preview from a dot always starts at amount 1.0.
        addHere (source->sourceModule, source->outputIndex, 1.0f);
        previewAdded = true;
    }
    else if (hasDescription (details, ConnectionDragDescription::target))
    {
        auto* from = dynamic_cast<ConnectionTarget*> (component);
        if (from == nullptr || from->dragSource == nullptr)
            return;

        dragOver = true;
        if (from == this)
        {
            // The own connection comes back with its own amount.
            const float a = amount;
            if (connected && record != nullptr)
                if (auto* synth = synthesizer())
                    synth->removeConnection (record);
            addHere (dragSource, dragSourcePin, a);
            previewAdded = true;
            // Stops further mouseDrag events of this press from starting another drag.
            dragLocked = true;
        }
        else
        {
            takeOutHeldConnection();
            // Another zone's connection is previewed here at 1.0.
            addHere (from->dragSource, from->dragSourcePin, 1.0f);
            previewAdded = true;
        }
    }
    else
    {
        return;
    }
    repaint();
}

void ConnectionTarget::itemDragExit (const SourceDetails&)
{
    // Only a zone that accepted the entry undoes anything.
    if (! dragOver)
        return;
    dragOver = false;

    if (previewAdded)
    {
        // The preview is removed first, then the saved connection is re-added.
        if (connected && record != nullptr)
            if (auto* synth = synthesizer())
                synth->removeConnection (record);

        if (saved)
        {
            addHere (savedSource, savedSourcePin, savedAmount);
            savedSource = nullptr;
            // Reset so that a later drop does not add the saved connection a second time.
            savedSourcePin = 0;
            saved = false;
        }
    }
    repaint();
}

void ConnectionTarget::itemDropped (const SourceDetails&)
{
    // A refused preview left the zone empty: what it held comes back.
    if (! connected && saved)
    {
        addHere (savedSource, savedSourcePin, savedAmount);
        savedSource = nullptr;
        savedSourcePin = 0;
    }
    // All drag flags start clean for the next drag.
    saved = false;
    dragOver = false;
    previewAdded = false;
    dragLocked = false;
    // The press that started the drag lit this zone while it was empty; the
    // release's switch-off skipped it once it held the dropped connection.
    dropHighlight = false;
    repaint();
}

void ConnectionTarget::restoreAfterCancelledDrag()
{
    // Only the zone whose own drag was held down acts on the container's call.
    if (! ownDragHeld)
        return;
    ownDragHeld = false;
    // If the zone is still empty, its carried connection comes back at the zone's amount.
    if (! connected)
        addHere (dragSource, dragSourcePin, amount);
    repaint();
}
