// The VST3 module as a DAW loads and unloads it, without the JUCE host's
// module cache in between: the shared object opened, its factory asked for
// the processor and its controller, audio processed, everything released, the
// module exited and closed. Twenty rounds must leave the process as it was:
// the module really gone from memory, no thread of it running and, in the
// sanitizer build, nothing it allocated left behind.

#include <gtest/gtest.h>

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>

#include <dirent.h>
#include <dlfcn.h>

#include <cstring>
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

// One round: returns an empty string when every step succeeded, else the step.
std::string loadPlayAndUnload()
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
            if (controller == nullptr)
                failed = "controller";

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
    // The JUCE host of another test in this process keeps the module until
    // the process ends; ctest runs each test in a process of its own.
    if (moduleIsMapped())
        GTEST_SKIP() << "the module is already held in this process";

    // A first round lets the process start what it keeps for itself.
    ASSERT_EQ (loadPlayAndUnload(), "");
    ASSERT_FALSE (moduleIsMapped()) << "the module stays in memory after it was closed";
    std::this_thread::sleep_for (std::chrono::milliseconds (50));
    const auto baseline = threadNames();

    for (int round = 0; round < 20; ++round)
    {
        ASSERT_EQ (loadPlayAndUnload(), "") << "round " << round;
        EXPECT_FALSE (moduleIsMapped()) << "round " << round;

        std::multiset<std::string> now;
        for (int tries = 0; tries < 50 && (now = threadNames()) != baseline; ++tries)
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
        ASSERT_EQ (now, baseline) << "round " << round << ": threads left running";
    }

#if defined(__SANITIZE_ADDRESS__)
    // With the module unmapped, whatever it still held is unreachable.
    EXPECT_EQ (__lsan_do_recoverable_leak_check(), 0) << "the unloaded module left memory behind (report above)";
#endif
}
} // namespace
