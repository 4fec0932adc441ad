#pragma once

// The sounds of tests/support/TestSounds.h for the plug-in host tests: each
// becomes the only preset of the library a new instance starts from (in the
// test process's own data folder), with the factory wavetables beside it,
// and the notes every instance plays of it.

#include "tests/support/PlayScore.h"
#include "tests/support/TestSounds.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace hostsounds
{
using testsounds::Sound;

// The application folder of the plug-in's instances in this process.
inline juce::File productFolder()
{
    return juce::File (juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {})).getChildFile ("ZEK/Orvane-2");
}

// Copies the factory wavetables into the instances' application folder;
// returns the folder, or nothing when a copy failed.
inline std::optional<juce::File> installWavetables()
{
    const auto wavetables = productFolder().getChildFile ("Wavetables");
    wavetables.createDirectory();
    bool ok = true;
    for (const auto& table : juce::File (ORVANE_FACTORY_WAVETABLES_COPY).findChildFiles (juce::File::findFiles, false, "*.wdf"))
        ok = table.copyFileTo (wavetables.getChildFile (table.getFileName())) && ok;
    return ok ? std::optional<juce::File> (wavetables) : std::nullopt;
}

// Makes `sound` the sound a new instance starts: for the blank sound nothing
// (an empty library starts it), otherwise a library preset named after the
// sound. Everything written goes again with the object.
class LibrarySound
{
public:
    explicit LibrarySound (Sound sound) : name (testsounds::nameOf (sound))
    {
        if (sound == Sound::blank)
            return;

        const auto wavetables = installWavetables();
        ok = wavetables.has_value();
        written.push_back (productFolder().getChildFile ("Wavetables"));

        auto preset = juce::parseXML (juce::File (ORVANE_BLANK_PRESET_XML));
        ok = ok && preset != nullptr;
        if (preset == nullptr)
            return;
        testsounds::shape (*preset, sound);
        testsounds::nameAsLibraryPreset (*preset, name);
        const auto file = productFolder().getChildFile ("Presets/User/" + name + ".op2");
        file.getParentDirectory().createDirectory();
        const auto stored = testsounds::storedForm (*preset);
        ok = file.replaceWithData (stored.getData(), stored.getSize()) && ok;
        written.push_back (file);
    }

    ~LibrarySound()
    {
        for (auto& file : written)
            file.deleteRecursively();
    }

    bool isReady() const noexcept { return ok; }

    // The name a new instance's program has.
    juce::String programName() const { return written.empty() ? juce::String ("untitled") : name; }

    LibrarySound (const LibrarySound&) = delete;
    LibrarySound& operator= (const LibrarySound&) = delete;

private:
    juce::String name;
    std::vector<juce::File> written;
    bool ok = true;
};

using Note = testsupport::ScoreNote;
using Score = testsupport::Score;
using testsupport::play;

inline const std::vector<Score>& scores()
{
    static const std::vector<Score> all {
        { "OneNote", { { 48, 0.05, 0.35 } }, 0.5 },
        { "NoteAtTheFirstSample", { { 60, 0.0, 0.3 } }, 0.45 },
        { "OverlappingNotes", { { 48, 0.02, 0.3 }, { 55, 0.1, 0.35 }, { 64, 0.2, 0.4 } }, 0.5 },
        { "SequentialNotes", { { 50, 0.0, 0.15 }, { 57, 0.15, 0.3 }, { 62, 0.3, 0.45 } }, 0.55 },
    };
    return all;
}

// A row of the tables in which a new instance plays exactly like a new
// instance given the first one's state.
struct FreshCase
{
    Sound sound;
    int score;
    double rate;
};

// Every sound at both rates, with every score (`everyScore`) or the scores
// taken in turn.
inline std::vector<FreshCase> freshCases (bool everyScore)
{
    std::vector<FreshCase> all;
    const int numScores = (int) scores().size();
    int next = 0;
    for (auto sound : { Sound::blank, Sound::light, Sound::heavy, Sound::everyOscillator })
    {
        if (everyScore)
        {
            for (int score = 0; score < numScores; ++score)
                for (double rate : { 44100.0, 96000.0 })
                    all.push_back ({ sound, score, rate });
            continue;
        }
        for (double rate : { 44100.0, 96000.0 })
            all.push_back ({ sound, next++ % numScores, rate });
    }
    return all;
}

// "<sound>_<score>_<rate>kHz".
inline std::string freshCaseName (const ::testing::TestParamInfo<FreshCase>& info)
{
    return std::string (testsounds::nameOf (info.param.sound)) + "_" + scores()[(size_t) info.param.score].name + "_"
           + std::to_string ((int) (info.param.rate / 1000.0 + 0.5)) + "kHz";
}
} // namespace hostsounds
