#include "gui/editor/OrvaneAudioProcessorEditor.h"

#include "app/OrvaneAudioProcessor.h"
#include "app/ZEK_ModelManager.h"
#include "framework/RealNumberText.h"
#include "framework/ZEKGUIConnectionListener.h"
#include "framework/ZEKGUIConnectionManager.h"
#include "gui/editor/OpenGLAvailability.h"
#include "gui/editor/OrvaneMainPanel.h"
#include "gui/framework/OrvaneLookAndFeel.h"

#include <atomic>
#include <cctype>
#include <cstdio>

namespace
{
// The look-and-feels of the editors alive, oldest first. A plug-in host
// process may show several editors at once; the default is the newest
// one's, and an editor that closes hands it to the newest one left.
juce::Array<OrvaneLookAndFeel*>& livingLooks()
{
    static juce::Array<OrvaneLookAndFeel*> looks;
    return looks;
}
} // namespace

OrvaneAudioProcessorEditor::OrvaneAudioProcessorEditor (OrvaneAudioProcessor& processor)
    : ZEKAudioProcessorEditor (processor), product (processor)
{
    // The window's computer keys play notes: no click in here takes them.
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
    setOpaque (true);

    attachOpenGL = [this]
    {
        if (! openglavailability::displayCanRender())
        {
            std::fprintf (stderr, "Orvane2: the display offers no OpenGL configuration; the editor draws without OpenGL\n");
            return;
        }

        const auto renderer = openglavailability::rendererName();
        if (openglavailability::isSoftwareRenderer (renderer) && ! openglavailability::softwareRendererAllowed())
        {
            // Said once per process: a Reset or a second editor decides alike.
            static std::atomic<bool> said { false };
            if (! said.exchange (true))
            {
                std::fprintf (stderr, "Orvane2: the display's OpenGL is a software renderer (%s); the editor draws without OpenGL\n",
                              renderer.toRawUTF8());
                std::fflush (stderr);
            }
            return;
        }

        openGLContext.attachTo (*this);
    };

    // Installed before any panel is built, so every widget finds its fonts.
    lookAndFeel = std::make_unique<OrvaneLookAndFeel>();
    livingLooks().add (lookAndFeel.get());
    juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel.get());

    mainPanel = new OrvaneMainPanel (this);
    mainPanel->setBounds (0, 0, baseWidth, baseHeight);
    setMainComponent (mainPanel, true);
    addAndMakeVisible (mainPanel);

    cornerConstrainer.setSizeLimits (ZEK_ModelManager::editorWidthForZoom (ZEK_ModelManager::minimumZoom),
                                     ZEK_ModelManager::editorHeightForZoom (ZEK_ModelManager::minimumZoom),
                                     ZEK_ModelManager::editorWidthForZoom (ZEK_ModelManager::maximumZoom),
                                     ZEK_ModelManager::editorHeightForZoom (ZEK_ModelManager::maximumZoom));
    cornerConstrainer.setFixedAspectRatio (static_cast<float> (ZEK_ModelManager::editorBaseWidth)
                                           / ZEK_ModelManager::editorBaseHeight);
    setConstrainer (&cornerConstrainer);
    setResizable (true, true);

    const float zoom = getInterfaceZoomFactor();
    {
        const juce::ScopedValueSetter<bool> byCode (resizingByCode, true);
        setSize (ZEK_ModelManager::editorWidthForZoom (zoom), ZEK_ModelManager::editorHeightForZoom (zoom));
    }
    resized();

    startTimer (openGLDelayMs);

    mainPanel->routeValuePopups();
    refreshAll();
}

OrvaneAudioProcessorEditor::~OrvaneAudioProcessorEditor()
{
    openGLContext.detach();
    stopTimer();

    // The base would delete the panel only after this destructor; its
    // widgets must go while the look-and-feel they draw with still exists.
    setMainComponent (nullptr, false);
    mainPanel = nullptr;

    // Another editor still open keeps the product's look (its own); windows
    // that outlive the last editor fall back to JUCE's.
    livingLooks().removeFirstMatchingValue (lookAndFeel.get());
    juce::LookAndFeel::setDefaultLookAndFeel (livingLooks().isEmpty() ? nullptr : livingLooks().getLast());
    lookAndFeel.reset();
}

ZEK_ModelManager* OrvaneAudioProcessorEditor::settingsStore() const
{
    return product.getModelManager();
}

void OrvaneAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
}

void OrvaneAudioProcessorEditor::resized()
{
    // Only the user's drag of the corner stores the zoom, at every step.
    if (! resizingByCode && juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
        storeZoomOfWidth (getWidth());

    if (mainPanel != nullptr)
    {
        const float zoom = getInterfaceZoomFactor();
        mainPanel->setTransform (juce::AffineTransform::scale (zoom));
    }
}

void OrvaneAudioProcessorEditor::storeZoomOfWidth (int width)
{
    if (auto* store = settingsStore())
    {
        store->setRealValue (ZEK_ModelManager::zoomKey, width / ZEK_ModelManager::editorBaseWidth);
        store->save();
    }
}

void OrvaneAudioProcessorEditor::CornerConstrainer::applyBoundsToComponent (juce::Component& component,
                                                                           juce::Rectangle<int> bounds)
{
    askedWidth = bounds.getWidth();
    juce::ComponentBoundsConstrainer::applyBoundsToComponent (component, bounds);
}

void OrvaneAudioProcessorEditor::CornerConstrainer::resizeEnd()
{
    // A drag that moved: its last size is the one kept (an unchanged file is
    // not written again).
    if (askedWidth > 0)
        editor.storeZoomOfWidth (askedWidth);
    askedWidth = 0;
}

void OrvaneAudioProcessorEditor::refreshAll()
{
    getParameterListeners().callAllListeners ([] (ZEKGUIParameterListener& l) { l.refreshParameters(); });

    // A copy: a target may leave the list while re-finding its connection.
    const auto targets = getConnectionManager()->connectionListeners;
    for (auto* target : targets)
        if (getConnectionManager()->connectionListeners.contains (target))
            target->findConnection();
}

void OrvaneAudioProcessorEditor::setSavedEditorIndex (int page)
{
    product.setSavedEditorIndex (page);
}

int OrvaneAudioProcessorEditor::getSavedEditorIndex()
{
    return product.getSavedEditorIndex();
}

void OrvaneAudioProcessorEditor::setInterfaceZoomFactor (float zoom)
{
    const float limited = ZEK_ModelManager::zoomFromText (formatZoom (zoom));
    if (auto* store = settingsStore())
    {
        store->setRealValue (ZEK_ModelManager::zoomKey, static_cast<double> (limited));
        store->save();
    }

    const juce::ScopedValueSetter<bool> byCode (resizingByCode, true);
    setSize (ZEK_ModelManager::editorWidthForZoom (limited), ZEK_ModelManager::editorHeightForZoom (limited));
}

juce::String OrvaneAudioProcessorEditor::formatZoom (float zoom)
{
    return formatRealNumberGeneral (static_cast<double> (zoom));
}

float OrvaneAudioProcessorEditor::getInterfaceZoomFactor()
{
    if (auto* store = settingsStore())
        return store->getZoomFactor();
    return 1.0f;
}

void OrvaneAudioProcessorEditor::timerCallback()
{
    stopTimer();

    const auto text = settingsStore() != nullptr
                          ? settingsStore()->settings.getValue (ZEK_ModelManager::openGLDisabledKey, {})
                          : juce::String();
    if (readSwitchValue (text) == 0 && attachOpenGL)
        attachOpenGL();
}

int OrvaneAudioProcessorEditor::readSwitchValue (const juce::String& text)
{
    const auto* c = text.toRawUTF8();
    while (*c != 0 && std::isspace (static_cast<unsigned char> (*c)))
        ++c;

    bool negative = false;
    if (*c == '+' || *c == '-')
        negative = (*c++ == '-');

    // Saturates instead of overflowing; only zero or not zero matters.
    long long value = 0;
    while (*c >= '0' && *c <= '9')
    {
        value = juce::jmin (value * 10 + (*c - '0'), 1000000000LL);
        ++c;
    }
    return static_cast<int> (negative ? -value : value);
}
