// Opens the look-and-feel gallery for a developer to look at, and for the
// real-window test to capture. SIGTERM ends it cleanly (exit code 0).

#include "gui/framework/OrvaneLookAndFeel.h"
#include "tests/gui/framework/gallery/Gallery.h"
#include "tests/gui/framework/gallery/WidgetGallery.h"

#include <atomic>
#include <csignal>

namespace
{
// Written by the signal handler and read by the timer on the message thread, hence atomic.
std::atomic<bool> termRequested { false };
// The handler only stores the flag. The quit itself happens in timerCallback on the message
// thread.
extern "C" void onTerm (int) { termRequested = true; }

class GalleryApplication : public juce::JUCEApplication, private juce::Timer
{
public:
    const juce::String getApplicationName() override { return "Orvane gallery"; }
    const juce::String getApplicationVersion() override { return "1"; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String& commandLine) override
    {
        // A zero-initialised sigaction installs onTerm with no flags and an empty mask.
        struct sigaction action {};
        action.sa_handler = onTerm;
        sigaction (SIGTERM, &action, nullptr);

        // Set as the default before a window is built, so the window draws with it.
        lookAndFeel = std::make_unique<OrvaneLookAndFeel>();
        juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel.get());

        // --widgets shows the widget families instead of the look-and-feel samples.
        if (commandLine.contains ("--widgets"))
        {
            auto w = std::make_unique<gallery::WidgetGalleryWindow>();
            // Both windows' close buttons quit the application the same way SIGTERM does.
            w->onClose = [this] { systemRequestedQuit(); };
            w->setVisible (true);
            window = std::move (w);
        }
        else
        {
            auto w = std::make_unique<gallery::GalleryWindow>();
            w->onClose = [this] { systemRequestedQuit(); };
            w->setVisible (true);
            window = std::move (w);
        }
        // Polls termRequested every 50 ms.
        startTimer (50);
    }

    // The window goes first, then the default look-and-feel is cleared, and only then is it freed,
    // so nothing is left pointing at a deleted look-and-feel.
    void shutdown() override
    {
        stopTimer();
        window = nullptr;
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        lookAndFeel = nullptr;
    }

private:
    void timerCallback() override
    {
        if (termRequested)
        {
            stopTimer();
            systemRequestedQuit();
        }
    }

    std::unique_ptr<OrvaneLookAndFeel> lookAndFeel;
    std::unique_ptr<juce::DocumentWindow> window;
};
}

START_JUCE_APPLICATION (GalleryApplication)
