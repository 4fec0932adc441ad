/*
 * A draggable dot for one output of a modulation source module. The constructor registers it with
 * the editor's connection manager and the destructor removes it. A press lights every registered
 * zone through setDropHighlight and a release unlights them. A drag starts a JUCE drag that
 * carries the source description with a faded copy of the dot. Zones call highlight and
 * unhighlight while the pointer rests on a connection; the dot rings itself only when module id
 * and output match.
 */
#include "gui/slots/ConnectionSource.h"

#include "framework/ModuleIdentifier.h"
#include "framework/ZEKGUIConnectionManager.h"
#include "gui/framework/ZEKComponent.h"
#include "gui/framework/ZEKEditorInterface.h"
#include "gui/framework/ZEKPalette.h"
#include "gui/slots/ConnectionDragDescription.h"

namespace
{
juce::Colour colourOf (const ModuleIdentifierBase* module, int output)
{
    // Without a module the dot takes a fixed colour.
    return module != nullptr ? getModulationSourceColour (module->moduleId, output) : juce::Colour (0xFF000000u);
}

const juce::Rectangle<float> dotArea { 8.0f, 8.0f, 10.0f, 10.0f };
const juce::Rectangle<float> ringArea { 6.0f, 6.0f, 14.0f, 14.0f };
} // namespace

ConnectionSource::ConnectionSource (ZEKEditorInterface* e, ModuleIdentifierBase* module, int output)
    : owner (e), colour (colourOf (module, output)), sourceModule (module), outputIndex (output)
{
    // A press must not move the focus: the held notes would stop.
    ZEKComponent::refuseKeyboardFocus (*this);
    if (auto* manager = owner->getConnectionManager())
        manager->addSource (this);
}

ConnectionSource::~ConnectionSource()
{
    if (auto* manager = owner->getConnectionManager())
        manager->removeSource (this);
}

void ConnectionSource::paint (juce::Graphics& g)
{
    g.setColour (colour);
    g.fillEllipse (dotArea);
    if (highlighted)
        g.drawEllipse (ringArea, 2.0f);
}

juce::Image ConnectionSource::makeDragImage (juce::Colour c, int width, int height)
{
    // Both sides are kept at least 1, so a zero-sized component still yields a valid image.
    juce::Image image (juce::Image::ARGB, juce::jmax (1, width), juce::jmax (1, height), true);
    {
        juce::Graphics g (image);
        g.setColour (c);
        g.fillEllipse (dotArea);
    }
    image.multiplyAllAlphas (0.6f);
    return image;
}

void ConnectionSource::setDropHighlightOnAllZones (bool on)
{
    auto* manager = owner->getConnectionManager();
    if (manager == nullptr)
        return;
    // Every zone is called; zones that are connected ignore the call.
    for (int i = 0; i < manager->connectionListeners.size(); ++i)
        manager->connectionListeners.getUnchecked (i)->setDropHighlight (on);
}

void ConnectionSource::mouseDown (const juce::MouseEvent&)
{
    setDropHighlightOnAllZones (true);
}

void ConnectionSource::mouseUp (const juce::MouseEvent&)
{
    setDropHighlightOnAllZones (false);
}

void ConnectionSource::mouseDrag (const juce::MouseEvent& e)
{
    auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this);
    // Nothing happens without a container, and a running drag is not restarted, since mouseDrag
    // fires on every move.
    if (container == nullptr || container->isDragAndDropActive())
        return;

    // The drag may not leave the window, and it follows the input source that is dragging.
    container->startDragging (juce::var (ConnectionDragDescription::source), this,
                              juce::ScaledImage (makeDragImage (colour, getWidth(), getHeight())),
                              false, nullptr, &e.source);
}

bool ConnectionSource::matches (const ModuleIdentifierBase* module, int output) const noexcept
{
    // Modules are compared by id, not by pointer; a null module on either side never matches.
    return module != nullptr && sourceModule != nullptr && module->moduleId == sourceModule->moduleId
           && output == outputIndex;
}

void ConnectionSource::highlight (const ModuleIdentifierBase* module, int output)
{
    if (matches (module, output))
    {
        highlighted = true;
        repaint();
    }
}

void ConnectionSource::unhighlight (const ModuleIdentifierBase* module, int output)
{
    if (matches (module, output))
    {
        highlighted = false;
        repaint();
    }
}

void ConnectionSource::clearHighlight()
{
    // Clears the ring whatever the module or output.
    highlighted = false;
    repaint();
}
