// The product editor: its size and scale from the stored zoom, the corner
// drag that stores the zoom, the deferred OpenGL start, the look-and-feel it
// owns and the drawer page it remembers.

#include "app/OrvaneAudioProcessor.h"
#include "app/ZEK_ModelManager.h"
#include "framework/AtomicFile.h"
#include "framework/RealNumberText.h"
#include "gui/editor/OpenGLAvailability.h"
#include "gui/editor/OrvaneMainPanel.h"
#include "gui/framework/OrvaneLookAndFeel.h"
#include "tests/gui/editor/ProductEditorFixture.h"
#include "tests/support/MessageManagerFixture.h"
#include "tests/support/OutputCapture.h"
#include "tests/support/gui/GuiTestEnvironment.h"
#include "tests/support/gui/InputDriver.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace product_editor_test
{
using editortest::ProductEditorFixture;
using editortest::Values;
using editortest::valuesInFile;

namespace
{
int settingsWrites = 0;

// Counts the writer's first step of every save; fails none.
struct WriteCounter
{
    WriteCounter()
    {
        settingsWrites = 0;
        atomicfile::setWriteFailureHook ([] (atomicfile::WriteStep step) {
            if (step == atomicfile::WriteStep::open)
                ++settingsWrites;
            return false;
        });
    }
    ~WriteCounter() { atomicfile::setWriteFailureHook (nullptr); }
};

juce::ResizableCornerComponent* findCorner (juce::Component& editor)
{
    for (auto* child : editor.getChildren())
        if (auto* corner = dynamic_cast<juce::ResizableCornerComponent*> (child))
            return corner;
    return nullptr;
}

struct SizeRow
{
    const char* name;
    const char* zoomText;
    int width, height;
    float zoom;
};

class EditorSize : public ProductEditorFixture, public ::testing::WithParamInterface<SizeRow> {};
} // namespace

TEST_P (EditorSize, ComesFromTheStoredZoomWithTheMainPanelScaledAtBaseSize)
{
    const auto& row = GetParam();
    start ({ { "interface_zoom_factor", row.zoomText } });

    EXPECT_EQ (editor().getWidth(), row.width);
    EXPECT_EQ (editor().getHeight(), row.height);
    EXPECT_EQ (editor().getInterfaceZoomFactor(), row.zoom);
    EXPECT_EQ (mainPanel().getBounds(), juce::Rectangle<int> (0, 0, 1069, 682));

    const auto transform = mainPanel().getTransform();
    EXPECT_FLOAT_EQ (transform.mat00, row.zoom);
    EXPECT_FLOAT_EQ (transform.mat11, row.zoom);
    EXPECT_FLOAT_EQ (transform.mat01, 0.0f);
    EXPECT_FLOAT_EQ (transform.mat10, 0.0f);
    EXPECT_FLOAT_EQ (transform.mat02, 0.0f);
    EXPECT_FLOAT_EQ (transform.mat12, 0.0f);
}

INSTANTIATE_TEST_SUITE_P (
    Zoom, EditorSize,
    ::testing::Values (SizeRow { "one", "1", 1069, 682, 1.0f }, SizeRow { "smallest", "0.6", 641, 409, 0.6f },
                       SizeRow { "two", "2", 2139, 1364, 2.0f }, SizeRow { "largest", "4", 4278, 2728, 4.0f },
                       SizeRow { "one_and_a_half", "1.5", 1604, 1023, 1.5f },
                       SizeRow { "text", "abc", 1069, 682, 1.0f }, SizeRow { "zero", "0", 1069, 682, 1.0f },
                       SizeRow { "negative", "-1", 1069, 682, 1.0f }, SizeRow { "nan", "nan", 1069, 682, 1.0f },
                       SizeRow { "inf", "inf", 1069, 682, 1.0f }, SizeRow { "beyond_double", "1e400", 1069, 682, 1.0f },
                       SizeRow { "too_large", "10", 4278, 2728, 4.0f }, SizeRow { "too_small", "0.1", 641, 409, 0.6f }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST_F (ProductEditorFixture, ACornerDragStoresTheWidthOverBaseAtEveryStep)
{
    start();
    show();
    auto* corner = findCorner (editor());
    ASSERT_NE (corner, nullptr);

    WriteCounter writes;
    guitest::InputDriver input;
    const auto grip = juce::Point<float> (corner->getWidth() - 3.0f, corner->getHeight() - 3.0f);
    input.down (*corner, grip);
    // The corner moves with the editor: each step is relative to where it was.
    const int steps = 4;
    input.dragTo (*corner, grip + juce::Point<float> (535.0f, 0.0f), steps);
    input.up (*corner, grip + juce::Point<float> (535.0f, 0.0f));
    testsupport::drainMessages();

    const int width = editor().getWidth();
    EXPECT_GT (width, 1069);
    EXPECT_GE (settingsWrites, 2);
    const auto stored = valuesInFile (settingsFile());
    ASSERT_EQ (stored.size(), 3u) << settingsFile().loadFileAsString();
    EXPECT_EQ (stored[2].first, "interface_zoom_factor");
    EXPECT_EQ (stored[2].second, formatRealNumberGeneral (width / 1069.5));
    // The height follows the fixed aspect ratio.
    EXPECT_NEAR (editor().getHeight(), width / (1069.5 / 682.0), 1.5);
    EXPECT_FLOAT_EQ (mainPanel().getTransform().mat00, editor().getInterfaceZoomFactor());
}

// Under load the window manager's answer to an earlier step can reach the
// window after a later step, while the button is still down, and the final
// size only once it is up: the drag's last size is the zoom kept.
TEST_F (ProductEditorFixture, TheLastSizeOfACornerDragIsStoredWhenAnEarlierOneArrivesLate)
{
    start();
    show();
    auto* corner = findCorner (editor());
    ASSERT_NE (corner, nullptr);

    guitest::InputDriver input;
    const auto grip = juce::Point<float> (corner->getWidth() - 3.0f, corner->getHeight() - 3.0f);
    input.down (*corner, grip);
    input.dragTo (*corner, grip + juce::Point<float> (200.0f, 0.0f), 2);
    const auto earlier = editor().getBounds();
    input.dragTo (*corner, grip + juce::Point<float> (215.0f, 0.0f), 1);
    const auto last = editor().getBounds();
    ASSERT_GT (last.getWidth(), earlier.getWidth());

    // The earlier size applied again by the window, the button still down.
    editor().setSize (earlier.getWidth(), earlier.getHeight());
    input.releaseAtLastPoint();
    // Then the window's final size, the button up.
    editor().setSize (last.getWidth(), last.getHeight());
    testsupport::drainMessages();

    EXPECT_EQ (processor().getModelManager()->settings.getValue ("interface_zoom_factor"),
               formatRealNumberGeneral (last.getWidth() / 1069.5));
    const auto stored = valuesInFile (settingsFile());
    ASSERT_EQ (stored.size(), 3u) << settingsFile().loadFileAsString();
    EXPECT_EQ (stored[2].second, formatRealNumberGeneral (last.getWidth() / 1069.5));
    // A restart comes up at the size the drag left, with the panel scaled to it.
    const auto zoom = ZEK_ModelManager::zoomFromText (stored[2].second);
    EXPECT_NEAR (ZEK_ModelManager::editorWidthForZoom (zoom), last.getWidth(), 1);
    EXPECT_FLOAT_EQ (mainPanel().getTransform().mat00, zoom);
}

TEST_F (ProductEditorFixture, AResizeByCodeStoresNothing)
{
    start();
    WriteCounter writes;
    editor().setSize (2139, 1364);
    EXPECT_EQ (settingsWrites, 0);
    EXPECT_EQ (processor().getModelManager()->settings.getValue ("interface_zoom_factor"), "1");
    EXPECT_FLOAT_EQ (mainPanel().getTransform().mat00, 1.0f);
}

TEST_F (ProductEditorFixture, SettingTheZoomStoresSavesAndResizesOnce)
{
    start ({ { "interface_zoom_factor", "2" } });
    ASSERT_EQ (editor().getWidth(), 2139);

    WriteCounter writes;
    editor().setInterfaceZoomFactor (1.0f);
    EXPECT_EQ (settingsWrites, 1);
    EXPECT_EQ (editor().getWidth(), 1069);
    EXPECT_EQ (editor().getHeight(), 682);
    EXPECT_FLOAT_EQ (mainPanel().getTransform().mat00, 1.0f);
    const auto stored = valuesInFile (settingsFile());
    ASSERT_EQ (stored.size(), 3u);
    EXPECT_EQ (stored[2].second, "1");

    editor().setInterfaceZoomFactor (0.6f);
    EXPECT_EQ (processor().getModelManager()->settings.getValue ("interface_zoom_factor"), "0.60000002384185791016");
    EXPECT_EQ (editor().getWidth(), 641);
}

TEST (ProductEditorSwitch, OpenGLSwitchIsReadAsAtoiDoes)
{
    const struct
    {
        const char* text;
        int value;
    } rows[] = { { "", 0 }, { "0", 0 }, { "abc", 0 }, { "1", 1 }, { " 1", 1 }, { "2", 2 },
                 { "-1", -1 }, { "1x", 1 }, { "+3", 3 }, { "\t\n7", 7 }, { "- 1", 0 }, { "99999999999999", 1000000000 } };
    for (const auto& row : rows)
        EXPECT_EQ (OrvaneAudioProcessorEditor::readSwitchValue (row.text), row.value) << "\"" << row.text << "\"";
}

namespace
{
struct OpenGLRow
{
    const char* name;
    bool hasKey;
    const char* text;
    bool attaches;
};

class EditorOpenGL : public ProductEditorFixture, public ::testing::WithParamInterface<OpenGLRow> {};
} // namespace

TEST_P (EditorOpenGL, TheTimerAttachesUnlessTheSwitchIsNonZero)
{
    const auto& row = GetParam();
    start ({ { "opengl_disabled", row.hasKey ? row.text : "1" } });
    if (! row.hasKey)
        processor().getModelManager()->settings.removeValue ("opengl_disabled");

    EXPECT_TRUE (editor().isTimerRunning());
    EXPECT_EQ (editor().getTimerInterval(), 1500);

    int attaches = 0;
    editor().attachOpenGL = [&attaches] { ++attaches; };
    editor().timerCallback();
    EXPECT_EQ (attaches, row.attaches ? 1 : 0);
    EXPECT_FALSE (editor().isTimerRunning());
}

INSTANTIATE_TEST_SUITE_P (
    Switch, EditorOpenGL,
    ::testing::Values (OpenGLRow { "absent", false, "", true }, OpenGLRow { "empty", true, "", true },
                       OpenGLRow { "zero", true, "0", true }, OpenGLRow { "text", true, "abc", true },
                       OpenGLRow { "one", true, "1", false }, OpenGLRow { "blank_one", true, " 1", false },
                       OpenGLRow { "two", true, "2", false }, OpenGLRow { "minus_one", true, "-1", false },
                       OpenGLRow { "one_x", true, "1x", false }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST_F (ProductEditorFixture, ClosingBeforeTheDelayAttachesNothing)
{
    start ({ { "opengl_disabled", "0" } });
    int attaches = 0;
    editor().attachOpenGL = [&attaches] { ++attaches; };
    deleteEditor();
    // A fixed wait, past the delay: nothing may attach.
    testsupport::pumpFor (1700);
    EXPECT_EQ (attaches, 0);
}

// On a display that offers no OpenGL configuration (no GLX at all, as on the
// GLX-less display the second registration of this test starts) the editor
// draws without OpenGL; JUCE would otherwise crash on its render thread.
// Where there is one, the context is attached as before.
TEST_F (ProductEditorFixture, OpenGLIsAttachedOnlyWhereTheDisplayOffersAConfiguration)
{
    const bool withoutGlx = std::getenv ("ORVANE_DISPLAY_WITHOUT_GLX") != nullptr;
#if defined(__SANITIZE_ADDRESS__)
    // The GL driver's own allocations cannot be told from leaks, and asking a
    // display with GLX for a configuration loads the driver.
    if (! withoutGlx)
        GTEST_SKIP() << "OpenGL asked of a display with GLX only in the normal build";
#endif
    start ({ { "opengl_disabled", "0" } });
    show();
    const bool canRender = openglavailability::displayCanRender();
    if (withoutGlx)
    {
        ASSERT_FALSE (canRender) << "this display was started without GLX";
    }

    // This test is about the configuration: a software renderer is used
    // here as a hardware one would be.
    ::setenv (openglavailability::softwareRendererOverride, "1", 1);
    testsupport::StderrCapture errors;
    editor().timerCallback();
    EXPECT_EQ (editor().isOpenGLAttached(), canRender);
    EXPECT_EQ (errors.text().find ("draws without OpenGL") != std::string::npos, ! canRender) << errors.text();
    // A fixed wait, long enough for a render thread to start and draw a few
    // frames: the process must survive it.
    testsupport::pumpFor (800);
    ::unsetenv (openglavailability::softwareRendererOverride);

    // Either way the editor draws its panel.
    const auto image = editor().createComponentSnapshot (editor().getLocalBounds());
    EXPECT_EQ (image.getPixelAt (image.getWidth() / 2, image.getHeight() / 2).getAlpha(), 255);
}

struct RendererRow
{
    const char* name;
    const char* renderer;
    bool software;
};

class RendererNames : public ::testing::TestWithParam<RendererRow> {};

TEST_P (RendererNames, SoftwareRasterisersAreToldByName)
{
    EXPECT_EQ (openglavailability::isSoftwareRenderer (GetParam().renderer), GetParam().software);
}

INSTANTIATE_TEST_SUITE_P (
    Renderers, RendererNames,
    ::testing::Values (RendererRow { "llvmpipe", "llvmpipe (LLVM 15.0.6, 256 bits)", true },
                       RendererRow { "softpipe", "softpipe", true },
                       RendererRow { "swrast", "Mesa swrast", true },
                       RendererRow { "classic_swrast", "Software Rasterizer", true },
                       RendererRow { "intel", "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false },
                       RendererRow { "radeon", "AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0)", false },
                       RendererRow { "nvidia", "NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false },
                       RendererRow { "virgl", "virgl (Mesa Intel(R) Xe Graphics)", false },
                       RendererRow { "unknown", "", false }),
    [] (const ::testing::TestParamInfo<RendererRow>& info) { return std::string (info.param.name); });

// The test display's OpenGL is Mesa's software renderer: the editor draws
// without it and says so once, however many editors decide; the switch in
// settings.xml still keeps it off without a word; the override turns it on.
TEST_F (ProductEditorFixture, ASoftwareRendererIsNotUsedUnlessAskedFor)
{
    if (std::getenv ("ORVANE_DISPLAY_WITHOUT_GLX") != nullptr || ! openglavailability::displayCanRender())
        GTEST_SKIP() << "no OpenGL on this display";
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the GL driver's own allocations cannot be told from leaks";
#endif
    const auto renderer = openglavailability::rendererName();
    ASSERT_TRUE (renderer.isNotEmpty());
    std::printf ("the test display's renderer: %s\n", renderer.toRawUTF8());
    if (! openglavailability::isSoftwareRenderer (renderer))
        GTEST_SKIP() << "the display's renderer is not a software one: " << renderer;

    ::unsetenv (openglavailability::softwareRendererOverride);
    start ({ { "opengl_disabled", "0" } });
    show();
    testsupport::StderrCapture errors;
    editor().timerCallback();
    testsupport::pumpFor (300);   // a fixed wait: nothing may attach
    EXPECT_FALSE (editor().isOpenGLAttached());

    // A second editor decides alike, without a second line.
    reopenEditor();
    show();
    editor().timerCallback();
    testsupport::pumpFor (300);   // a fixed wait: nothing may attach
    EXPECT_FALSE (editor().isOpenGLAttached());
    const auto text = errors.text();
    const std::string line = "Orvane2: the display's OpenGL is a software renderer (" + renderer.toStdString()
                             + "); the editor draws without OpenGL\n";
    EXPECT_LE (std::count (text.begin(), text.end(), '\n'), 1) << text;
    EXPECT_TRUE (text.empty() || text == line) << text;   // once per process: an earlier test may have said it

    // The switch keeps it off, asked for or not.
    ::setenv (openglavailability::softwareRendererOverride, "1", 1);
    processor().getModelManager()->settings.setValue ("opengl_disabled", "1");
    reopenEditor();
    show();
    editor().timerCallback();
    testsupport::pumpFor (300);   // a fixed wait: nothing may attach
    EXPECT_FALSE (editor().isOpenGLAttached());

    // Asked for: attached on the software renderer too.
    processor().getModelManager()->settings.setValue ("opengl_disabled", "0");
    reopenEditor();
    show();
    editor().timerCallback();
    EXPECT_TRUE (testsupport::pumpMessages ([&] { return editor().isOpenGLAttached(); }, 3000));
    ::unsetenv (openglavailability::softwareRendererOverride);
}

TEST_F (ProductEditorFixture, OwnsTheDefaultLookAndFeelAndClearsItWhenDeleted)
{
    start();
    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE (round);
        auto& made = round == 0 ? editor() : reopenEditor();
        auto* installed = dynamic_cast<OrvaneLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel());
        ASSERT_NE (installed, nullptr);
        EXPECT_NE (installed, &guitest::installedLookAndFeel());
        EXPECT_TRUE (installed->shouldPopupMenuScaleWithTargetComponent ({}));

        testsupport::StderrCapture errors;
        delete &made;
        productEditor = nullptr;
        // JUCE's own look-and-feel now; nothing holds the deleted one.
        EXPECT_EQ (dynamic_cast<ZEKLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
        EXPECT_EQ (errors.text().find ("Leaked"), std::string::npos) << errors.text();
        juce::LookAndFeel::setDefaultLookAndFeel (&guitest::installedLookAndFeel());
    }
}

// A plug-in host shows several editors at once: the first one closed hands
// the default look-and-feel to the one still open instead of clearing it
// (its menus and pop-ups would turn to JUCE's look), the last one clears it.
TEST_F (ProductEditorFixture, AnEditorClosedWhileAnotherIsOpenLeavesItTheDefaultLook)
{
    start();
    auto second = std::make_unique<OrvaneAudioProcessorEditor> (processor());
    auto* secondLook = dynamic_cast<OrvaneLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel());
    ASSERT_NE (secondLook, nullptr);

    delete &editor();
    productEditor = nullptr;
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), secondLook);

    second.reset();
    EXPECT_EQ (dynamic_cast<ZEKLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
    juce::LookAndFeel::setDefaultLookAndFeel (&guitest::installedLookAndFeel());
}

TEST_F (ProductEditorFixture, TakesNoKeyboardFocus)
{
    start();
    EXPECT_FALSE (editor().getWantsKeyboardFocus());
    EXPECT_FALSE (editor().getMouseClickGrabsKeyboardFocus());
    EXPECT_FALSE (mainPanel().getWantsKeyboardFocus());
    EXPECT_FALSE (mainPanel().getMouseClickGrabsKeyboardFocus());

    // No component of the window answers a key-state change.
    std::function<void (juce::Component&)> check = [&] (juce::Component& c) {
        EXPECT_FALSE (c.keyStateChanged (true)) << c.getName();
        for (auto* child : c.getChildren())
            check (*child);
    };
    check (editor());
}

TEST_F (ProductEditorFixture, TheDrawerPageIsKeptInTheProcessor)
{
    start();
    EXPECT_EQ (editor().getSavedEditorIndex(), -1);
    editor().setSavedEditorIndex (3);
    EXPECT_EQ (processor().getSavedEditorIndex(), 3);
    EXPECT_EQ (reopenEditor().getSavedEditorIndex(), 3);
}
} // namespace product_editor_test
