#include "tests/app/plugin/LearnOverlayProbe.h"

#include "tests/app/plugin/CapturePng.h"
#include "tests/app/plugin/HostSounds.h"
#include "tests/app/standalone/StandalonePeers.h"
#include "tests/support/MessageManagerFixture.h"

#include <gtest/gtest.h>

namespace learnoverlay
{
namespace
{
constexpr int filterController = 74;

// In the editor's coordinates (its unzoomed size, 1069 x 682): the toolbar's
// "midi learn" button, the filter slot's frequency knob and an area around
// it that holds no other overlay. The overlay is found as the yellow in it.
constexpr int learnButtonX = 886, learnButtonY = 23;
constexpr int filterKnobX = 505, filterKnobY = 403;
const juce::Rectangle<int> aroundFilterKnob { 470, 372, 80, 64 };

// The filter frequency of the blank sound's filter slot.
void addFilterMapping (juce::XmlElement& parent)
{
    auto* map = parent.createNewChildElement ("map");
    map->setAttribute ("type", "Voice");
    map->setAttribute ("kind", "SingleFilter");
    map->setAttribute ("instance", 1);
    map->setAttribute ("param", "Freq");
    map->setAttribute ("cc", filterController);
    map->setAttribute ("min", 0.0);
    map->setAttribute ("max", 1.0);
}

// The overlay's translucent yellow over anything of the panel (its alpha
// blinks between 0.15 and 0.5 while armed): red well above blue.
bool isYellowish (juce::uint32 p)
{
    return ((p >> 16) & 0xFFu) > (p & 0xFFu) + 0x20;
}

// Darker than anything under the translucent overlay (red 0x26 at least): only
// what the overlay draws itself, and the panel around it.
bool isBlack (juce::uint32 p)
{
    return ((p >> 16) & 0xFFu) < 0x20 && ((p >> 8) & 0xFFu) < 0x20 && (p & 0xFFu) < 0x20;
}

// Fewer black pixels than this on the overlay: it shows no controller.
// (Measured: 0 without a mapping, 32 with "CC74" and the "x", whose two
// strokes alone give 16.)
constexpr int64_t minimumMarkPixels = 10;

struct KnobPixels
{
    int64_t yellow = 0, black = 0, panel = 0;
};

KnobPixels readKnob (unsigned long window, const juce::File& png)
{
    const auto capture = standalonetest::captureWindow (window);
    const auto at = [&] (int x, int y) { return capture.argb[(size_t) (y * capture.width + x)] & 0xFFFFFFu; };
    KnobPixels pixels;
    juce::Rectangle<int> overlay;
    for (int y = 0; y < capture.height; ++y)
        for (int x = 0; x < capture.width; ++x)
        {
            pixels.panel += at (x, y) == 0x1E1E1Eu;
            if (aroundFilterKnob.contains (x, y) && isYellowish (at (x, y)))
            {
                ++pixels.yellow;
                const juce::Rectangle<int> one (x, y, 1, 1);
                overlay = overlay.isEmpty() ? one : overlay.getUnion (one);
            }
        }
    // Inside its rounded corners.
    overlay = overlay.reduced (1);
    for (int y = overlay.getY(); y < overlay.getBottom(); ++y)
        for (int x = overlay.getX(); x < overlay.getRight(); ++x)
            pixels.black += isBlack (at (x, y));

    hostscreen::writePng (capture, png);
    return pixels;
}

void click (unsigned long window, int x, int y)
{
    const auto id = std::to_string (window);
    standalonetest::xdotool ({ "mousemove", "--window", id, std::to_string (x), std::to_string (y) });
    testsupport::pumpFor (50);
    standalonetest::xdotool ({ "click", "1" });
}

void sendController (juce::AudioPluginInstance& plugin, int controller, int value)
{
    juce::AudioBuffer<float> buffer (std::max (2, plugin.getTotalNumOutputChannels()), 256);
    buffer.clear();
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, controller, value), 10);
    plugin.processBlock (buffer, midi);
}
struct Sight
{
    bool editorDrawn = false;
    bool learnShown = false;   // the knob's overlay is there
    int64_t markPixels = 0;    // black pixels on it: "CC74" and the "x"
};

Sight lookAtFilterKnob (juce::AudioPluginInstance& plugin, Source source, const juce::File& png)
{
    Sight sight;
    const std::string title = standalonetest::uniqueName ("Orvane2 learn");
    juce::DocumentWindow window (title, juce::Colours::black, juce::DocumentWindow::closeButton);
    window.setUsingNativeTitleBar (true);
    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.createEditor());
    if (editor == nullptr)
        return sight;

    window.setContentNonOwned (editor.get(), true);
    window.setTopLeftPosition (0, 0);
    window.setVisible (true);
    const auto id = standalonetest::findWindowByTitle (title, 5000);
    sight.editorDrawn = testsupport::pumpMessages ([&] {
        return editor->getWidth() >= 1000 && readKnob (id, {}).panel > 1069 * 682 / 2;
    }, 30000);

    if (sight.editorDrawn)
    {
        click (id, learnButtonX, learnButtonY);
        sight.learnShown = testsupport::pumpMessages ([&] { return readKnob (id, {}).yellow > 800; }, 5000);

        if (sight.learnShown && source == Source::learnedNow)
        {
            click (id, filterKnobX, filterKnobY);
            testsupport::pumpFor (200);
            sendController (plugin, filterController, 64);
        }

        // News of a mapping reaches the overlay through the message loop.
        testsupport::pumpMessages ([&] { return readKnob (id, {}).black >= minimumMarkPixels; }, 3000);
        sight.markPixels = readKnob (id, png).black;
    }

    window.setVisible (false);
    window.clearContentComponent();
    editor.reset();
    testsupport::drainMessages();
    return sight;
}
} // namespace

const std::vector<Case>& cases()
{
    static const std::vector<Case> all { { "learned_now", Source::learnedNow },
                                         { "global_from_the_file_at_start", Source::globalFile },
                                         { "preset_mapping_at_start", Source::presetAtStart } };
    return all;
}

Setting::Setting (Source source)
{
    const auto folder = hostsounds::productFolder();
    if (source == Source::globalFile)
    {
        juce::XmlElement root ("Orvane_CCMapping");
        addFilterMapping (root);
        juce::MemoryBlock data;
        juce::AudioProcessor::copyXmlToBinary (root, data);
        const auto file = folder.getChildFile ("CCMapping.ccm");
        folder.createDirectory();
        ok = file.replaceWithData (data.getData(), data.getSize());
        written.push_back (file);
    }
    else if (source == Source::presetAtStart)
    {
        auto preset = juce::parseXML (juce::File (ORVANE_BLANK_PRESET_XML));
        ok = preset != nullptr;
        if (! ok)
            return;
        addFilterMapping (*preset);
        testsounds::nameAsLibraryPreset (*preset, "mapped filter");
        const auto file = folder.getChildFile ("Presets/User/mapped filter.op2");
        file.getParentDirectory().createDirectory();
        const auto stored = testsounds::storedForm (*preset);
        ok = file.replaceWithData (stored.getData(), stored.getSize());
        written.push_back (file);
    }
}

Setting::~Setting()
{
    for (auto& file : written)
        file.deleteFile();
    // Each instance rewrites the global set it holds when it changes one.
    hostsounds::productFolder().getChildFile ("CCMapping.ccm").deleteFile();
}

void expectControllerShown (juce::AudioPluginInstance& plugin, Source source)
{
    const auto sight = lookAtFilterKnob (plugin, source, juce::File (juce::SystemStats::getEnvironmentVariable ("ORVANE_EDITOR_SHOT", {})));
    EXPECT_TRUE (sight.editorDrawn);
    EXPECT_TRUE (sight.learnShown);
    EXPECT_GE (sight.markPixels, minimumMarkPixels) << "black pixels on the filter knob's overlay";
}
} // namespace learnoverlay
