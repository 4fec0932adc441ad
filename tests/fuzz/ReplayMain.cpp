// Runs a harness over files instead of under libFuzzer: every file of every
// folder given (sorted by name), and every file given. The normal test build
// uses it to replay the committed corpus, seeds and reproducers alike.
#include "tests/fuzz/FuzzSupport.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv) __attribute__ ((weak));

int main (int argc, char** argv)
{
    if (LLVMFuzzerInitialize != nullptr)
        LLVMFuzzerInitialize (&argc, &argv);

    namespace fs = std::filesystem;
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i)
    {
        const fs::path path (argv[i]);
        if (fs::is_directory (path))
        {
            std::vector<fs::path> files;
            for (const auto& entry : fs::directory_iterator (path))
                if (entry.is_regular_file())
                    files.push_back (entry.path());
            std::sort (files.begin(), files.end());
            inputs.insert (inputs.end(), files.begin(), files.end());
        }
        else
        {
            inputs.push_back (path);
        }
    }

    // An empty corpus would pass without testing anything.
    if (inputs.empty())
    {
        std::fprintf (stderr, "replay: no inputs\n");
        return 1;
    }

    for (const auto& path : inputs)
    {
        std::ifstream stream (path, std::ios::binary);
        if (! stream)
        {
            std::fprintf (stderr, "replay: cannot read %s\n", path.c_str());
            return 1;
        }
        const std::vector<uint8_t> bytes ((std::istreambuf_iterator<char> (stream)), std::istreambuf_iterator<char>());
        fuzz::setCurrentInput (juce::String (path.c_str()));
        LLVMFuzzerTestOneInput (bytes.data(), bytes.size());
    }
    fuzz::setCurrentInput ({});
    std::printf ("replayed %d inputs\n", (int) inputs.size());
    return 0;
}
