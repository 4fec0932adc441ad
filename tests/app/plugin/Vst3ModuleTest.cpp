// The VST3 module as a DAW loads and unloads it, without the JUCE host's
// module cache in between: the shared object opened, its factory asked for
// the processor and its controller, audio processed, the editor opened in a
// window of the host and driven by the host's run loop, everything released,
// the module exited and closed. Twenty rounds must leave the process as it
// was: the module really gone from memory, no thread of it running, nothing
// left in the host's run loop and, in the sanitizer build, nothing it
// allocated left behind (its timers, look-and-feel, image caches and fonts).

#include <gtest/gtest.h>

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>

#include <X11/Xlib.h>
#include <dirent.h>
#include <dlfcn.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace
{
using namespace Steinberg;

std::string modulePath()
{
    return std::string (ORVANE_VST3_BUNDLE) + "/Contents/x86_64-linux/Orvane2.so";
}

bool moduleIsMapped()
{
    void* handle = dlopen (modulePath().c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr)
        return false;
    dlclose (handle);
    return true;
}

struct ProgramRun
{
    int status = -1;   // the exit status, -1 for a signal
    std::string output;
};

// This test program run again with one argument, its output and errors read.
ProgramRun runThisProgram (const std::string& argument)
{
    ProgramRun run;
    char self[4096] = {};
    const auto length = readlink ("/proc/self/exe", self, sizeof (self) - 1);
    if (length <= 0)
        return run;
    const std::string command = "'" + std::string (self, (size_t) length) + "' '" + argument + "' 2>&1";
    FILE* pipe = popen (command.c_str(), "r");
    if (pipe == nullptr)
        return run;
    char buffer[4096];
    for (size_t got; (got = fread (buffer, 1, sizeof (buffer), pipe)) > 0;)
        run.output.append (buffer, got);
    const int status = pclose (pipe);
    run.status = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
    return run;
}

std::multiset<std::string> threadNames()
{
    std::multiset<std::string> names;
    if (auto* dir = opendir ("/proc/self/task"))
    {
        while (auto* entry = readdir (dir))
        {
            if (entry->d_name[0] == '.')
                continue;
            std::ifstream comm (std::string ("/proc/self/task/") + entry->d_name + "/comm");
            std::string name;
            std::getline (comm, name);
            names.insert (name);
        }
        closedir (dir);
    }
    return names;
}

template <typename Interface>
Interface* queryFrom (FUnknown* object)
{
    void* found = nullptr;
    if (object == nullptr || object->queryInterface (Interface::iid, &found) != kResultOk)
        return nullptr;
    return static_cast<Interface*> (found);
}

// The host side of an editor on Linux: the frame the view lives in and the
// run loop (file descriptors and timers) the plug-in's GUI is driven by, on
// the host's GUI thread (this test's thread), as a DAW provides them.
class HostFrame final : public IPlugFrame, public Linux::IRunLoop
{
public:
    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
    {
        if (FUnknownPrivate::iidEqual (iid, IPlugFrame::iid) || FUnknownPrivate::iidEqual (iid, FUnknown::iid))
        {
            *obj = static_cast<IPlugFrame*> (this);
            return kResultOk;
        }
        if (FUnknownPrivate::iidEqual (iid, Linux::IRunLoop::iid))
        {
            *obj = static_cast<Linux::IRunLoop*> (this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    // Lives on the test's stack for the whole round.
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    tresult PLUGIN_API resizeView (IPlugView* view, ViewRect* size) override
    {
        return view != nullptr && size != nullptr ? view->onSize (size) : kInvalidArgument;
    }

    tresult PLUGIN_API registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd) override
    {
        handlers.emplace (fd, handler);
        return kResultOk;
    }
    tresult PLUGIN_API unregisterEventHandler (Linux::IEventHandler* handler) override
    {
        for (auto it = handlers.begin(); it != handlers.end();)
            it = it->second == handler ? handlers.erase (it) : std::next (it);
        return kResultOk;
    }
    tresult PLUGIN_API registerTimer (Linux::ITimerHandler* handler, Linux::TimerInterval ms) override
    {
        timers[handler] = Timer { std::chrono::milliseconds (ms), Clock::now() + std::chrono::milliseconds (ms) };
        return kResultOk;
    }
    tresult PLUGIN_API unregisterTimer (Linux::ITimerHandler* handler) override
    {
        timers.erase (handler);
        return kResultOk;
    }

    // Runs the loop for a while: ready descriptors and due timers are called.
    void run (int milliseconds)
    {
        const auto end = Clock::now() + std::chrono::milliseconds (milliseconds);
        while (Clock::now() < end)
        {
            std::vector<pollfd> fds;
            for (const auto& [fd, handler] : handlers)
                fds.push_back ({ fd, POLLIN, 0 });
            poll (fds.data(), fds.size(), 5);
            for (const auto& p : fds)
                if ((p.revents & (POLLIN | POLLHUP | POLLERR)) != 0)
                    for (const auto& [fd, handler] : copyOf (handlers))
                        if (fd == p.fd && stillRegistered (fd, handler))
                            handler->onFDIsSet (fd);
            for (auto& [handler, timer] : copyOf (timers))
                if (timers.count (handler) != 0 && Clock::now() >= timer.due)
                {
                    timers[handler].due = Clock::now() + timer.interval;
                    handler->onTimer();
                }
        }
    }

    size_t registrations() const { return handlers.size() + timers.size(); }

private:
    using Clock = std::chrono::steady_clock;
    struct Timer
    {
        std::chrono::milliseconds interval;
        Clock::time_point due;
    };
    template <typename Map>
    static Map copyOf (const Map& map) { return map; }
    bool stillRegistered (int fd, Linux::IEventHandler* handler) const
    {
        auto [first, last] = handlers.equal_range (fd);
        return std::any_of (first, last, [handler] (const auto& entry) { return entry.second == handler; });
    }

    std::multimap<int, Linux::IEventHandler*> handlers;
    std::map<Linux::ITimerHandler*, Timer> timers;
};

// The editor opened in a window of the host, kept open while the host's run
// loop turns (long enough, when asked, for the editor's OpenGL context to
// attach), closed and released. Returns the failed step, or an empty string.
std::string openAndCloseTheEditor (Vst::IEditController& controller, bool longEnoughForOpenGL)
{
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return "no display";
    const Window window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1100, 700, 0, 0, 0);
    XMapWindow (display, window);
    XFlush (display);

    std::string failed;
    HostFrame frame;
    if (auto* view = controller.createView (Vst::ViewType::kEditor))
    {
        view->setFrame (&frame);
        if (view->attached (reinterpret_cast<void*> (window), kPlatformTypeX11EmbedWindowID) != kResultTrue)
            failed = "attached";
        frame.run (longEnoughForOpenGL ? 2000 : 300);

        ViewRect size {};
        if (failed.empty() && (view->getSize (&size) != kResultOk || size.getWidth() < 1000))
            failed = "editor size";
        if (view->removed() != kResultOk && failed.empty())
            failed = "removed";
        view->setFrame (nullptr);
        view->release();
        frame.run (100);
        if (frame.registrations() != 0 && failed.empty())
            failed = "the plug-in left " + std::to_string (frame.registrations()) + " handlers in the host's run loop";
    }
    else
    {
        failed = "createView";
    }

    XDestroyWindow (display, window);
    XCloseDisplay (display);
    return failed;
}

// One round: returns an empty string when every step succeeded, else the step.
std::string loadPlayAndUnload (bool openGLEditor = false)
{
    void* handle = dlopen (modulePath().c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
        return std::string ("dlopen: ") + dlerror();

    using EntryFn = bool (*) (void*);
    using ExitFn = bool (*)();
    using FactoryFn = IPluginFactory* (*)();
    auto entry = reinterpret_cast<EntryFn> (dlsym (handle, "ModuleEntry"));
    auto exit = reinterpret_cast<ExitFn> (dlsym (handle, "ModuleExit"));
    auto getFactory = reinterpret_cast<FactoryFn> (dlsym (handle, "GetPluginFactory"));
    if (entry == nullptr || exit == nullptr || getFactory == nullptr)
    {
        dlclose (handle);
        return "entry points";
    }
    if (! entry (handle))
    {
        dlclose (handle);
        return "ModuleEntry";
    }

    std::string failed;
    if (auto* factory = getFactory())
    {
        PClassInfo audioClass {};
        for (int32 i = 0; i < factory->countClasses(); ++i)
        {
            PClassInfo info {};
            if (factory->getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0)
                audioClass = info;
        }

        void* object = nullptr;
        if (factory->createInstance (audioClass.cid, Vst::IComponent::iid, &object) != kResultOk || object == nullptr)
        {
            failed = "createInstance";
        }
        else
        {
            auto* component = static_cast<Vst::IComponent*> (object);
            component->initialize (nullptr);

            // Its controller, as a host makes it.
            TUID controllerId {};
            Vst::IEditController* controller = nullptr;
            if (component->getControllerClassId (controllerId) == kResultOk)
            {
                void* c = nullptr;
                if (factory->createInstance (controllerId, Vst::IEditController::iid, &c) == kResultOk && c != nullptr)
                {
                    controller = static_cast<Vst::IEditController*> (c);
                    controller->initialize (nullptr);
                }
            }
            // The host connects the two halves (the editor reaches the
            // processor through them) and parts them before releasing them.
            auto* componentPoint = queryFrom<Vst::IConnectionPoint> (component);
            auto* controllerPoint = queryFrom<Vst::IConnectionPoint> (controller);
            if (componentPoint != nullptr && controllerPoint != nullptr)
            {
                componentPoint->connect (controllerPoint);
                controllerPoint->connect (componentPoint);
            }
            if (controller == nullptr)
                failed = "controller";
            else if (auto editorFailed = openAndCloseTheEditor (*controller, openGLEditor); ! editorFailed.empty())
                failed = "editor: " + editorFailed;

            if (auto* processor = queryFrom<Vst::IAudioProcessor> (component))
            {
                Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, 512, 48000.0 };
                processor->setupProcessing (setup);
                component->activateBus (Vst::kAudio, Vst::kOutput, 0, true);
                component->setActive (true);
                processor->setProcessing (true);

                std::vector<float> left (512), right (512);
                float* channels[] = { left.data(), right.data() };
                Vst::AudioBusBuffers output {};
                output.numChannels = 2;
                output.channelBuffers32 = channels;
                Vst::ProcessData data {};
                data.processMode = Vst::kRealtime;
                data.symbolicSampleSize = Vst::kSample32;
                data.numSamples = 512;
                data.numOutputs = 1;
                data.outputs = &output;
                for (int block = 0; block < 20; ++block)
                    if (processor->process (data) != kResultOk)
                        failed = "process";

                processor->setProcessing (false);
                component->setActive (false);
                processor->release();
            }
            else
            {
                failed = "IAudioProcessor";
            }

            if (componentPoint != nullptr && controllerPoint != nullptr)
            {
                componentPoint->disconnect (controllerPoint);
                controllerPoint->disconnect (componentPoint);
            }
            if (componentPoint != nullptr)
                componentPoint->release();
            if (controllerPoint != nullptr)
                controllerPoint->release();

            if (controller != nullptr)
            {
                controller->terminate();
                controller->release();
            }
            component->terminate();
            component->release();
        }
        factory->release();
    }
    else
    {
        failed = "GetPluginFactory";
    }

    if (! exit())
        failed = "ModuleExit";
    dlclose (handle);
    return failed;
}

TEST (Vst3Module, LoadingAndUnloadingItTwentyTimesLeavesNothingBehind)
{
    // It needs a process that never held the module, and the JUCE host of an
    // earlier test in this process keeps it until the process ends: then the
    // test runs in a fresh process of this program.
    if (moduleIsMapped())
    {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        const auto fresh = runThisProgram (std::string ("--gtest_filter=") + test->test_suite_name() + "." + test->name());
        EXPECT_EQ (fresh.status, 0) << fresh.output;
        return;
    }

    // A first round lets the process start what it keeps for itself (the
    // display's GL driver among it).
    ASSERT_EQ (loadPlayAndUnload (true), "");
    ASSERT_FALSE (moduleIsMapped()) << "the module stays in memory after it was closed";
    // The threads the process keeps, once their list has stopped changing
    // (five looks 20 ms apart agree).
    auto baseline = threadNames();
    for (int same = 0, looks = 0; same < 5 && looks < 1500; ++looks)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
        const auto now = threadNames();
        same = now == baseline ? same + 1 : 0;
        baseline = now;
    }

    for (int round = 0; round < 20; ++round)
    {
        // Every round opens the editor; a few keep it open until it draws
        // through OpenGL.
        ASSERT_EQ (loadPlayAndUnload (round % 10 == 0), "") << "round " << round;
        EXPECT_FALSE (moduleIsMapped()) << "round " << round;

        std::multiset<std::string> now;
        for (int tries = 0; tries < 1500 && (now = threadNames()) != baseline; ++tries)
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
        ASSERT_EQ (now, baseline) << "round " << round << ": threads left running";
    }

#if defined(__SANITIZE_ADDRESS__)
    // With the module unmapped, whatever it still held is unreachable.
    EXPECT_EQ (__lsan_do_recoverable_leak_check(), 0) << "the unloaded module left memory behind (report above)";
#endif
}
} // namespace
