// Linked into the build's LV2 manifest generator, which loads the plug-in and
// creates one instance to list its ports and parameters. That instance would
// build the library folders and the settings file in the real home folder of
// whoever builds; here it gets a throwaway home, removed when the generator ends.

#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
struct ThrowawayHome
{
    std::string folder;

    ThrowawayHome()
    {
        const char* tmp = std::getenv ("TMPDIR");
        std::string pattern = std::string (tmp != nullptr && *tmp != 0 ? tmp : "/tmp") + "/orvane-lv2-manifest.XXXXXX";

        if (mkdtemp (pattern.data()) == nullptr)
            return;

        folder = pattern;
        setenv ("HOME", folder.c_str(), 1);
        setenv ("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
        setenv ("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
    }

    ~ThrowawayHome()
    {
        if (folder.empty())
            return;

        std::error_code ignored;
        std::filesystem::remove_all (folder, ignored);
    }
};

const ThrowawayHome throwawayHome;
} // namespace

#if ORVANE_MANIFEST_WITHOUT_LEAK_CHECK
// Read by the address sanitizer's runtime at start-up.
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=0";
}
#endif
