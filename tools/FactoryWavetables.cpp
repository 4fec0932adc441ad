#include "tools/FactoryWavetables.h"

#include "dsp/MathConstants.h"
#include "framework/AtomicFile.h"
#include "framework/FolderListing.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace factorywavetables
{
namespace
{
using maths::pi;
using maths::twoPi;
constexpr int32_t stepsPerSeries = 8;

using Harmonics = std::array<double, maxHarmonic + 1>;

// Sine partials with the given amplitudes.
Partials sines (const Harmonics& amplitude)
{
    Partials s;
    s.sinePart = amplitude;
    s.sinePart[0] = 0.0;
    return s;
}

template <typename Function>
Harmonics amplitudes (Function f)
{
    Harmonics a {};
    for (int32_t h = 1; h <= maxHarmonic; ++h)
        a[static_cast<size_t> (h)] = f (h);
    return a;
}

// The exact Fourier coefficients of a periodic piecewise-linear function,
// x(t) = alpha + beta t on each segment [from, to) of the cycle [0, 1). The
// integral of (alpha + beta t) e^{-i w t} is e^{-i w t} (i (alpha + beta t) / w
// + beta / w^2).
struct Segment
{
    double from, to, alpha, beta;
};

Partials piecewiseLinear (const std::vector<Segment>& segments)
{
    Partials s;
    for (int32_t h = 1; h <= maxHarmonic; ++h)
    {
        const double w = twoPi * h;
        std::complex<double> c (0.0, 0.0);
        for (const auto& seg : segments)
        {
            const auto primitive = [&] (double t) {
                return std::polar (1.0, -w * t) * std::complex<double> (seg.beta / (w * w), (seg.alpha + seg.beta * t) / w);
            };
            c += primitive (seg.to) - primitive (seg.from);
        }
        s.cosinePart[static_cast<size_t> (h)] = 2.0 * c.real();
        s.sinePart[static_cast<size_t> (h)] = -2.0 * c.imag();
    }
    return s;
}

// A pulse that is 1 on [0, width) and 0 after.
Partials pulse (double width)
{
    Partials s;
    for (int32_t h = 1; h <= maxHarmonic; ++h)
    {
        s.cosinePart[static_cast<size_t> (h)] = std::sin (twoPi * h * width) / (pi * h);
        s.sinePart[static_cast<size_t> (h)] = (1.0 - std::cos (twoPi * h * width)) / (pi * h);
    }
    return s;
}

// A hard-synced falling sawtooth: the slave runs `ratio` cycles per cycle of
// the master, which restarts it at the start of each cycle.
Partials syncedSaw (double ratio)
{
    std::vector<Segment> segments;
    for (int32_t j = 0; j / ratio < 1.0; ++j)
        segments.push_back ({ j / ratio, std::min (1.0, (j + 1) / ratio), 1.0 + 2.0 * j, -2.0 * ratio });
    return piecewiseLinear (segments);
}

double gauss (double x, double centre, double width)
{
    const double u = (x - centre) / width;
    return std::exp (-0.5 * u * u);
}

// Partials of a tilted source shaped by two formants (centres and widths in
// harmonic numbers).
Partials formants (double tilt, double f1, double w1, double f2, double w2, double secondLevel)
{
    return sines (amplitudes ([=] (int32_t h) {
        return std::pow (static_cast<double> (h), -tilt) * (0.03 + gauss (h, f1, w1) + secondLevel * gauss (h, f2, w2));
    }));
}

// The vowel path of the formant sweep: u, a, i.
void vowelAt (double position, double& f1, double& f2)
{
    const double u[2] = { 3.0, 8.0 }, a[2] = { 8.0, 12.0 }, i[2] = { 3.0, 24.0 };
    if (position <= 0.5)
    {
        const double x = position / 0.5;
        f1 = u[0] + x * (a[0] - u[0]);
        f2 = u[1] + x * (a[1] - u[1]);
    }
    else
    {
        const double x = (position - 0.5) / 0.5;
        f1 = a[0] + x * (i[0] - a[0]);
        f2 = a[1] + x * (i[1] - a[1]);
    }
}

// A fixed 64-bit generator (xorshift64*): the same numbers everywhere.
class Random
{
public:
    explicit Random (uint64_t seed) : state (seed) {}

    double next()   // [0, 1)
    {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        const uint64_t x = state * 0x2545F4914F6CDD1DULL;
        return static_cast<double> (x >> 11) * (1.0 / 9007199254740992.0);
    }

private:
    uint64_t state;
};

Partials drawbars (std::initializer_list<std::pair<int32_t, double>> registration)
{
    Harmonics a {};
    for (const auto& [h, level] : registration)
        a[static_cast<size_t> (h)] = level;
    return sines (a);
}

const char* const basicNames[12] = { "Sine",     "Saw",            "Square",         "Triangle", "Pulse 25 %", "Pulse 12.5 %",
                                     "Pulse 6.25 %", "Half-wave Sine", "Full-wave Sine", "Parabola", "Trapezoid",  "Buzz" };
const char* const seriesNames[5] = { "Sine to Saw", "Saw to Square", "Pulse Width", "Sync Saw", "Formant Sweep" };
const char* const additiveNames[12] = { "Rolloff 2",  "Rolloff 3", "Rolloff Half", "Odd Harmonics", "Octaves",        "No Thirds",
                                        "Organ 1",    "Organ 2",   "Comb",         "Random",        "Bright Formant", "Dark Formant" };

Partials basic (int32_t i)
{
    switch (i)
    {
        case 0: return sines (amplitudes ([] (int32_t h) { return h == 1 ? 1.0 : 0.0; }));
        case 1: return sines (amplitudes ([] (int32_t h) { return 1.0 / h; }));
        case 2: return sines (amplitudes ([] (int32_t h) { return h % 2 == 1 ? 1.0 / h : 0.0; }));
        case 3: return sines (amplitudes ([] (int32_t h) {
            return h % 2 == 1 ? ((h / 2) % 2 == 0 ? 1.0 : -1.0) / (static_cast<double> (h) * h) : 0.0;
        }));
        case 4: return pulse (0.25);
        case 5: return pulse (0.125);
        case 6: return pulse (0.0625);
        case 7:
        {
            // max (sin, 0): sin / 2 and the even cosines.
            Partials s;
            s.sinePart[1] = 0.5;
            for (int32_t h = 2; h <= maxHarmonic; h += 2)
                s.cosinePart[static_cast<size_t> (h)] = -2.0 / (pi * (static_cast<double> (h) * h - 1.0));
            return s;
        }
        case 8:
        {
            // |sin (pi t)|: one hump per cycle.
            Partials s;
            for (int32_t h = 1; h <= maxHarmonic; ++h)
                s.cosinePart[static_cast<size_t> (h)] = -4.0 / (pi * (4.0 * h * h - 1.0));
            return s;
        }
        case 9:
        {
            // (t - 1/2)^2 less its mean.
            Partials s;
            for (int32_t h = 1; h <= maxHarmonic; ++h)
                s.cosinePart[static_cast<size_t> (h)] = 1.0 / (pi * pi * h * h);
            return s;
        }
        case 10:
            // A square smoothed by a quarter-cycle box: ramps a quarter long.
            return sines (amplitudes ([] (int32_t h) {
                if (h % 2 == 0)
                    return 0.0;
                const double x = pi * h * 0.25;
                return 4.0 / (pi * h) * std::sin (x) / x;
            }));
        default:
        {
            // Every harmonic at the same level, in cosine phase: a band-limited pulse train.
            Partials s;
            for (int32_t h = 1; h <= maxHarmonic; ++h)
                s.cosinePart[static_cast<size_t> (h)] = 1.0;
            return s;
        }
    }
}

Partials seriesStep (int32_t series, int32_t step)
{
    const double x = static_cast<double> (step) / (stepsPerSeries - 1);   // 0..1
    switch (series)
    {
        case 0:
        {
            // The saw's partials under a roll-off that widens to nothing.
            const double rolloff[stepsPerSeries] = { 0.0, 0.35, 0.55, 0.7, 0.8, 0.88, 0.95, 1.0 };
            const double r = rolloff[step];
            return sines (amplitudes ([r] (int32_t h) { return (h == 1 ? 1.0 : std::pow (r, h - 1)) / h; }));
        }
        case 1: return sines (amplitudes ([x] (int32_t h) { return (h % 2 == 1 ? 1.0 : 1.0 - x) / h; }));
        case 2: return pulse (0.5 - 0.45 * x);
        case 3: return syncedSaw (1.0 + 0.5 * step);
        default:
        {
            double f1 = 0.0, f2 = 0.0;
            vowelAt (x, f1, f2);
            return formants (0.5, f1, 1.2, f2, 2.0, 0.7);
        }
    }
}

Partials additive (int32_t i)
{
    switch (i)
    {
        case 0: return sines (amplitudes ([] (int32_t h) { return 1.0 / (static_cast<double> (h) * h); }));
        case 1: return sines (amplitudes ([] (int32_t h) { return 1.0 / (static_cast<double> (h) * h * h); }));
        case 2: return sines (amplitudes ([] (int32_t h) { return 1.0 / std::sqrt (static_cast<double> (h)); }));
        case 3: return sines (amplitudes ([] (int32_t h) { return h % 2 == 1 ? 1.0 / std::sqrt (static_cast<double> (h)) : 0.0; }));
        case 4: return sines (amplitudes ([] (int32_t h) {
            return (h & (h - 1)) == 0 ? std::pow (0.75, std::log2 (static_cast<double> (h))) : 0.0;
        }));
        case 5: return sines (amplitudes ([] (int32_t h) { return h % 3 == 0 ? 0.0 : 1.0 / h; }));
        case 6: return drawbars ({ { 1, 1.0 }, { 2, 0.8 }, { 3, 0.7 }, { 4, 0.5 }, { 6, 0.35 }, { 8, 0.3 } });
        case 7: return drawbars ({ { 1, 0.7 }, { 2, 1.0 }, { 3, 0.25 }, { 4, 0.8 }, { 5, 0.2 }, { 6, 0.4 }, { 8, 0.6 },
                                   { 10, 0.2 }, { 12, 0.3 }, { 16, 0.45 } });
        case 8: return sines (amplitudes ([] (int32_t h) {
            return (0.5 + 0.5 * std::cos (twoPi * h / 6.0)) / std::sqrt (static_cast<double> (h));
        }));
        case 9:
        {
            Random random (0x5EED0F0A2B1E5ULL);
            Partials s;
            for (int32_t h = 1; h <= maxHarmonic; ++h)
            {
                const double level = random.next() * std::pow (static_cast<double> (h), -0.8);
                const double phase = twoPi * random.next();
                s.sinePart[static_cast<size_t> (h)] = level * std::cos (phase);
                s.cosinePart[static_cast<size_t> (h)] = level * std::sin (phase);
            }
            return s;
        }
        case 10: return formants (0.5, 18.0, 4.0, 40.0, 8.0, 0.6);
        default: return formants (1.0, 2.0, 1.0, 5.0, 1.5, 0.5);
    }
}

// One cycle of sin (2 pi n / 2048): every level reads it at whole steps.
const std::vector<double>& sineCycle()
{
    static const std::vector<double> cycle = [] {
        std::vector<double> c (static_cast<size_t> (WavetableEntry::level0Size));
        for (size_t n = 0; n < c.size(); ++n)
            c[n] = std::sin (twoPi * static_cast<double> (n) / static_cast<double> (c.size()));
        return c;
    }();
    return cycle;
}

// Level k of a set of partials before the gain: harmonics 1..H_k at N_k samples.
std::vector<double> renderLevel (const Partials& s, int32_t level)
{
    const auto& cycle = sineCycle();
    const int32_t size = WavetableEntry::levelSize (level);
    const int32_t stride = 1 << level;
    const int32_t mask = WavetableEntry::level0Size - 1;
    const int32_t quarter = WavetableEntry::level0Size / 4;
    std::vector<double> x (static_cast<size_t> (size), 0.0);
    for (int32_t i = 0; i < size; ++i)
    {
        double sum = 0.0;
        for (int32_t h = 1; h <= harmonicsOfLevel (level); ++h)
        {
            const int32_t n = (h * i * stride) & mask;
            sum += s.sinePart[static_cast<size_t> (h)] * cycle[static_cast<size_t> (n)]
                   + s.cosinePart[static_cast<size_t> (h)] * cycle[static_cast<size_t> ((n + quarter) & mask)];
        }
        x[static_cast<size_t> (i)] = sum;
    }
    return x;
}
} // namespace

juce::String nameOf (int32_t index)
{
    if (index < 12)
        return basicNames[index];
    if (index < 12 + 5 * stepsPerSeries)
    {
        const int32_t i = index - 12;
        return juce::String (seriesNames[i / stepsPerSeries]) + " " + juce::String (i % stepsPerSeries + 1);
    }
    return additiveNames[std::clamp (index - 12 - 5 * stepsPerSeries, 0, 11)];
}

Partials partialsOf (int32_t index)
{
    if (index < 12)
        return basic (index);
    if (index < 12 + 5 * stepsPerSeries)
    {
        const int32_t i = index - 12;
        return seriesStep (i / stepsPerSeries, i % stepsPerSeries);
    }
    return additive (std::clamp (index - 12 - 5 * stepsPerSeries, 0, 11));
}

std::unique_ptr<WavetableEntry> makeTable (int32_t index)
{
    const auto partials = partialsOf (index);
    auto table = std::make_unique<WavetableEntry>();
    table->number = index + 1;
    table->displayName = nameOf (index);

    // One gain for all levels: level 0 peaks at 1.
    const auto level0 = renderLevel (partials, 0);
    double peak = 0.0;
    for (double v : level0)
        peak = std::max (peak, std::fabs (v));
    const double gain = peak > 0.0 ? 1.0 / peak : 0.0;

    for (int32_t k = 0; k < WavetableEntry::numLevels; ++k)
    {
        const auto x = k == 0 ? level0 : renderLevel (partials, k);
        auto& level = table->levels[static_cast<size_t> (k)];
        for (size_t i = 0; i < x.size(); ++i)
            level[i] = static_cast<float> (gain * x[i]);
    }
    return table;
}

juce::String fileNameOf (int32_t index)
{
    return juce::String (index + 1).paddedLeft ('0', 3) + " " + nameOf (index) + ".wdf";
}

juce::MemoryBlock fileBytes (const WavetableEntry& table)
{
    juce::MemoryBlock block (static_cast<size_t> (WavetableEntry::totalSamples) * 4, true);
    auto* out = static_cast<unsigned char*> (block.getData());
    for (const auto& level : table.levels)
        for (float v : level)
        {
            uint32_t bits;
            std::memcpy (&bits, &v, sizeof (bits));
            *out++ = static_cast<unsigned char> (bits);
            *out++ = static_cast<unsigned char> (bits >> 8);
            *out++ = static_cast<unsigned char> (bits >> 16);
            *out++ = static_cast<unsigned char> (bits >> 24);
        }
    return block;
}

namespace
{
juce::String quoted (const juce::String& text) { return "\"" + text + "\""; }

juce::String reasonOf (int error) { return juce::String (std::strerror (error)); }

std::atomic<MoveFailureHook> moveFailureHook { nullptr };

// 0, or the errno with which the test seam fails the step.
int injectedFailure (MoveStep step, int32_t index)
{
    const auto hook = moveFailureHook.load (std::memory_order_relaxed);
    return hook != nullptr && hook (step, index) ? EIO : 0;
}

// A set is made whole in a staging folder named so, and the folder is
// renamed with the second prefix once it is whole, before its tables move
// in: what a crash leaves tells a set that had not started to move from
// one cut off while it moved.
const juce::String stagingPrefix (".factory-wavetables.");
const juce::String movingPrefix (".factory-wavetables-moving.");

// The last check before a table is replaced or moved back and before a
// staging folder is removed: the path names an entry directly inside the
// folder the call works on.
bool isDirectlyInside (const juce::File& folder, const std::string& path)
{
    const auto base = folder.getFullPathName().toStdString() + "/";
    if (path.size() <= base.size() || path.compare (0, base.size(), base) != 0)
        return false;
    const auto name = path.substr (base.size());
    return name != "." && name != ".." && name.find ('/') == std::string::npos;
}

// An exclusive lock (flock) on a folder while alive: installs and writes
// take it on the parent of the Wavetables folder, so one at a time works
// there, and a staging folder that the holder finds is one a crash left. The
// lock goes with the process. A parent that cannot be opened (missing, or
// not readable) is worked in without it.
class FolderLock
{
public:
    explicit FolderLock (const juce::File& folder)
        : fd (::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        if (fd >= 0)
            while (::flock (fd, LOCK_EX) != 0 && errno == EINTR) {}
    }
    ~FolderLock()
    {
        if (fd >= 0)
            ::close (fd);
    }

private:
    const int fd;
    JUCE_DECLARE_NON_COPYABLE (FolderLock)
};

// A hidden folder of our own inside `parent`, for a set being made whole.
juce::Result makeStaging (const juce::File& parent, juce::File& staging)
{
    std::string path = (parent.getFullPathName() + "/" + stagingPrefix + "XXXXXX").toStdString();
    if (::mkdtemp (path.data()) == nullptr)
        return juce::Result::fail ("a staging folder cannot be made in " + parent.getFullPathName() + " (" + reasonOf (errno) + ")");
    // mkdtemp leaves it to its owner alone; it may become the Wavetables folder.
    if (::chmod (path.c_str(), 0755) != 0)
    {
        const int error = errno;
        ::rmdir (path.c_str());
        return juce::Result::fail ("the staging folder cannot be opened to others (" + reasonOf (error) + ")");
    }
    staging = juce::File (juce::CharPointer_UTF8 (path.c_str()));
    return juce::Result::ok();
}

// fsync of a folder, so that the entries made in it outlive a power cut.
// 0, or the errno.
int syncFolder (const juce::File& folder)
{
    const int fd = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int error = ::fsync (fd) == 0 ? 0 : errno;
    ::close (fd);
    return error;
}

// Writes the tables into `staging`, each through the atomic writer. The
// failure names the table and the cause.
juce::Result writeTables (const juce::File& staging, const std::vector<int32_t>& indices)
{
    for (const auto i : indices)
    {
        const auto bytes = fileBytes (*makeTable (i));
        const auto written = atomicfile::replaceFileContent (staging.getChildFile (fileNameOf (i)), bytes.getData(), bytes.getSize());
        if (written.failed())
            return juce::Result::fail (quoted (fileNameOf (i)) + " cannot be written (" + written.getErrorMessage() + ")");
    }
    if (const int error = syncFolder (staging))
        return juce::Result::fail ("the staged tables cannot be flushed to disk (" + reasonOf (error) + ")");
    return juce::Result::ok();
}

// Moves the staged tables into `folder`, which is on the same file system.
// A table it replaces is first linked into the staging folder, so that when
// a step fails every table moved so far can be put back. The failure says
// what became of the folder: as it was, or which tables the undo could not
// put back.
juce::Result moveInto (const juce::File& staging, const juce::File& folder, const std::vector<int32_t>& indices)
{
    struct Moved
    {
        int32_t index;
        std::string target, staged, old;
    };
    std::vector<Moved> moved;

    // Newest first; every entry passed the inside checks before it moved.
    auto undo = [&] (const juce::String& failure)
    {
        juce::StringArray left;
        for (auto m = moved.rbegin(); m != moved.rend(); ++m)
        {
            int error = injectedFailure (MoveStep::undo, m->index);
            if (error == 0 && ::rename (m->old.empty() ? m->target.c_str() : m->old.c_str(),
                                        m->old.empty() ? m->staged.c_str() : m->target.c_str()) != 0)
                error = errno;
            if (error != 0)
                left.add (quoted (fileNameOf (m->index)) + " (" + reasonOf (error) + ")");
        }
        if (left.isEmpty())
            return juce::Result::fail (failure + "; the folder is as it was");
        left.sort (false);
        return juce::Result::fail (failure + "; the undo failed, so " + juce::String (left.size()) + " of the "
                                   + juce::String ((int) moved.size()) + " tables moved in stay the new ones: "
                                   + left.joinIntoString (", "));
    };

    for (const auto i : indices)
    {
        Moved m { i, folder.getChildFile (fileNameOf (i)).getFullPathName().toStdString(),
                  staging.getChildFile (fileNameOf (i)).getFullPathName().toStdString(), {} };
        if (! isDirectlyInside (folder, m.target) || ! isDirectlyInside (staging, m.staged))
            return undo (quoted (fileNameOf (i)) + " would be moved outside " + folder.getFullPathName());

        struct stat info {};
        if (::lstat (m.target.c_str(), &info) == 0)
        {
            m.old = m.staged + ".old";
            int error = injectedFailure (MoveStep::keepOld, i);
            if (error == 0 && ::link (m.target.c_str(), m.old.c_str()) != 0)
                error = errno;
            if (error != 0)
                return undo (quoted (fileNameOf (i)) + " cannot be replaced (" + reasonOf (error) + ")");
        }
        else if (errno != ENOENT)
        {
            return undo (quoted (fileNameOf (i)) + " cannot be looked at (" + reasonOf (errno) + ")");
        }

        int error = injectedFailure (MoveStep::moveIn, i);
        if (error == 0 && ::rename (m.staged.c_str(), m.target.c_str()) != 0)
            error = errno;
        if (error != 0)
            return undo (quoted (fileNameOf (i)) + " cannot be moved into place (" + reasonOf (error) + ")");
        moved.push_back (m);
    }

    // The tables are in place and read as they are; a failed fsync of the
    // folder (a disk error) only leaves the renames less sure to outlive a
    // power cut, and an undo would need the same disk. Not a failure.
    syncFolder (folder);
    return juce::Result::ok();
}

std::vector<int32_t> wholeSet()
{
    std::vector<int32_t> all;
    for (int32_t i = 0; i < count; ++i)
        all.push_back (i);
    return all;
}

// Writes the tables into a folder that exists: made whole in a staging
// folder inside it (the same file system, even when the folder is a mount
// point), then moved in. The failure says what became of the folder.
juce::Result writeIntoFolder (const juce::File& folder, const std::vector<int32_t>& indices)
{
    juce::File staging;
    auto result = makeStaging (folder, staging);
    if (result.wasOk())
        result = writeTables (staging, indices);

    juce::File moving;
    if (result.wasOk())
    {
        moving = folder.getChildFile (movingPrefix + staging.getFileName().substring (stagingPrefix.length()));
        if (::rename (staging.getFullPathName().toRawUTF8(), moving.getFullPathName().toRawUTF8()) != 0)
            result = juce::Result::fail ("the staged set cannot be marked whole (" + reasonOf (errno) + ")");
    }

    if (result.failed())
    {
        // One that stays (a disk error) is removed by the next install.
        if (staging != juce::File())
            staging.deleteRecursively();
        return juce::Result::fail (result.getErrorMessage() + "; the folder is as it was");
    }

    result = moveInto (moving, folder, indices);
    // As above: the next install removes one that stays.
    moving.deleteRecursively();
    return result;
}

// Makes a missing folder with the whole set: made whole beside its place,
// then renamed into it, so it never appears with part of the set.
juce::Result makeFolderWithSet (const juce::File& folder)
{
    const auto parent = folder.getParentDirectory();
    if (! parent.isDirectory())
    {
        const auto made = parent.createDirectory();
        if (made.failed())
            return juce::Result::fail (parent.getFullPathName() + " cannot be made (" + made.getErrorMessage() + ")");
    }

    juce::File staging;
    auto result = makeStaging (parent, staging);
    if (result.wasOk())
        result = writeTables (staging, wholeSet());
    if (result.wasOk() && ::rename (staging.getFullPathName().toRawUTF8(), folder.getFullPathName().toRawUTF8()) != 0)
        result = juce::Result::fail ("the folder cannot be moved into place (" + reasonOf (errno) + ")");
    if (result.failed())
    {
        // The next install removes one that stays (a disk error).
        if (staging != juce::File())
            staging.deleteRecursively();
        return juce::Result::fail (result.getErrorMessage() + "; the folder was not made");
    }
    // As in moveInto: the folder is in place, a failed fsync is no failure.
    syncFolder (parent);
    return result;
}

// The ".wdf" files of a folder as the loader lists them, with their sizes.
struct TableFile
{
    juce::File file;
    juce::int64 size = 0;
    bool regular = false;
};

std::vector<TableFile> tableFiles (const juce::File& folder)
{
    std::vector<TableFile> tables;
    for (const auto& file : folderlisting::list (folder, folderlisting::Kind::files))
    {
        if (! file.getFileName().endsWithIgnoreCase (".wdf"))
            continue;
        TableFile table { file };
        struct stat info {};
        if (::lstat (file.getFullPathName().toRawUTF8(), &info) == 0)
            table.regular = S_ISREG (info.st_mode);
        if (::stat (file.getFullPathName().toRawUTF8(), &info) == 0)
            table.size = (juce::int64) info.st_size;
        tables.push_back (table);
    }
    return tables;
}

std::optional<int32_t> factoryIndexOf (const juce::String& fileName)
{
    for (int32_t i = 0; i < count; ++i)
        if (fileNameOf (i) == fileName)
            return i;
    return std::nullopt;
}

// Removes the staging folders that an install or write cut off (a crash, a
// power cut) left in `folder`. Called under the FolderLock, so none is in
// use. Returns the factory tables a cut-off move had still to move in.
std::vector<int32_t> removeLeftStaging (const juce::File& folder)
{
    std::vector<int32_t> unmoved;
    for (const auto& entry : folderlisting::list (folder, folderlisting::Kind::folders))
    {
        const auto name = entry.getFileName();
        const bool cutOffMove = name.startsWith (movingPrefix);
        if (! cutOffMove && ! name.startsWith (stagingPrefix))
            continue;
        const auto path = entry.getFullPathName().toStdString();
        struct stat info {};
        if (! isDirectlyInside (folder, path) || ::lstat (path.c_str(), &info) != 0 || ! S_ISDIR (info.st_mode))
            continue;
        if (cutOffMove)
            for (const auto& staged : folderlisting::list (entry, folderlisting::Kind::files))
                if (const auto index = factoryIndexOf (staged.getFileName()))
                    unmoved.push_back (*index);
        // One that stays (a disk error) is tried again by the next install.
        entry.deleteRecursively();
    }
    std::sort (unmoved.begin(), unmoved.end());
    unmoved.erase (std::unique (unmoved.begin(), unmoved.end()), unmoved.end());
    return unmoved;
}

// The whole set into `folder`; the failure says what failed and what became
// of the folder.
juce::Result writeWholeSet (const juce::File& folder)
{
    if (folder.exists() && ! folder.isDirectory())
        return juce::Result::fail (folder.getFullPathName() + " is not a folder");
    return folder.isDirectory() ? writeIntoFolder (folder, wholeSet()) : makeFolderWithSet (folder);
}
} // namespace

void setMoveFailureHook (MoveFailureHook hook) noexcept
{
    moveFailureHook.store (hook, std::memory_order_relaxed);
}

bool writeSet (const juce::File& folder, juce::String& error)
{
    const FolderLock lock (folder.getParentDirectory());
    removeLeftStaging (folder.getParentDirectory());
    if (folder.isDirectory())
        removeLeftStaging (folder);   // the whole set is written again

    const auto result = writeWholeSet (folder);
    if (result.failed())
        error = "Factory wavetables not written in " + folder.getFullPathName() + ": " + result.getErrorMessage();
    return result.wasOk();
}

bool holdsWavetables (const juce::File& folder)
{
    return ! tableFiles (folder).empty();
}

InstallResult install (const juce::File& folder, juce::String& message)
{
    const auto installWholeSet = [&]
    {
        const auto result = writeWholeSet (folder);
        if (result.failed())
        {
            message = "Factory wavetables not installed in " + folder.getFullPathName() + ": " + result.getErrorMessage();
            return InstallResult::failed;
        }
        message = "Installed " + juce::String (count) + " factory wavetables in " + folder.getFullPathName();
        return InstallResult::installed;
    };

    const FolderLock lock (folder.getParentDirectory());
    removeLeftStaging (folder.getParentDirectory());

    if (! folder.exists())
        return installWholeSet();

    if (! folder.isDirectory())
    {
        message = folder.getFullPathName() + " is not a folder";
        return InstallResult::failed;
    }

    // A move that was cut off left part of a set: the tables it had still
    // to move in are written now.
    const auto unmoved = removeLeftStaging (folder);
    const auto tables = tableFiles (folder);
    if (tables.empty())
        return installWholeSet();

    // Tables cut short (an install onto a full disk left them so) play
    // partly silent. A factory one is written again whole; one of the
    // user's is theirs to mend, and is named.
    std::vector<int32_t> cutShort;
    juce::StringArray notWhole;
    for (const auto& table : tables)
    {
        if (table.size >= wholeFileSize)
            continue;
        const auto index = factoryIndexOf (table.file.getFileName());
        if (index.has_value() && table.regular)
            cutShort.push_back (*index);
        else
            notWhole.add (table.file.getFullPathName() + " holds " + juce::String (table.size) + " of "
                          + juce::String (wholeFileSize) + " bytes: not a whole table, and not one of the factory set; left as it is");
    }

    if (cutShort.empty() && unmoved.empty() && notWhole.isEmpty())
    {
        message = folder.getFullPathName() + " holds wavetables already: left as it is";
        return InstallResult::leftAlone;
    }

    juce::StringArray lines;
    std::vector<int32_t> toWrite (unmoved);
    for (const auto i : cutShort)
        if (std::find (unmoved.begin(), unmoved.end(), i) == unmoved.end())
            toWrite.push_back (i);
    if (! toWrite.empty())
    {
        std::sort (toWrite.begin(), toWrite.end());
        const auto result = writeIntoFolder (folder, toWrite);
        if (result.failed())
        {
            message = "Factory wavetables not repaired in " + folder.getFullPathName() + ": " + result.getErrorMessage();
            return InstallResult::failed;
        }
        const auto repaired = toWrite.size() - unmoved.size();
        if (repaired > 0)
            lines.add ("Repaired " + juce::String ((int) repaired) + " factory wavetables that were cut short in "
                       + folder.getFullPathName());
        if (! unmoved.empty())
            lines.add ("Completed an install that was cut off: " + juce::String ((int) unmoved.size())
                       + " factory wavetables moved into " + folder.getFullPathName());
    }

    message = lines.joinIntoString ("\n");
    if (! notWhole.isEmpty())
    {
        lines.addArray (notWhole);
        message = lines.joinIntoString ("\n");
        return InstallResult::failed;
    }
    return InstallResult::repaired;
}
} // namespace factorywavetables
