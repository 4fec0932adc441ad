#pragma once

#include "framework/AtomicFile.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class ParameterInfoBaseInterface;

// One controller mapping: controller `controller` (0..127) drives parameter
// `parameter` (0..649) from `min` at controller value 0 towards `max` at 128.
// max below min reverses the direction. Scope 0 is global (kept in the
// mapping file), 1 belongs to the current preset.
struct CCMappingEntry
{
    float min = 0.0f;
    float max = 1.0f;
    int32_t parameter = -1;
    int32_t scope = 1;
    int32_t controller = -1;
};

inline bool operator== (const CCMappingEntry& a, const CCMappingEntry& b) noexcept
{
    return a.min == b.min && a.max == b.max && a.parameter == b.parameter
        && a.scope == b.scope && a.controller == b.controller;
}

inline bool operator!= (const CCMappingEntry& a, const CCMappingEntry& b) noexcept { return ! (a == b); }

// The global mappings' file, "CCMapping.ccm" in the application root: an
// XmlBlob holding <Orvane_CCMapping> with one <map> per mapping, which names
// its parameter by program type, module type, instance and parameter name so
// that the file outlives changes of the parameter numbering.
namespace CCMappingFile
{
inline constexpr const char* fileName = "CCMapping.ccm";
inline constexpr const char* rootTag = "Orvane_CCMapping";
inline constexpr const char* mapTag = "map";

// Larger files are not read: no mapping set comes near it.
inline constexpr juce::int64 maxFileSize = 1 << 20;

// The document of `entries`, in the order given. Entries whose parameter the
// catalogue does not know are left out.
std::unique_ptr<juce::XmlElement> createDocument (const std::vector<CCMappingEntry>& entries,
                                                  const ParameterInfoBaseInterface& catalogue);

// The mappings a document holds, in document order, each with scope 0. The
// root tag and "map" tags are matched without regard to case, attribute
// names exactly. A "map" that names no parameter or no controller 0..127 is
// skipped; a "min" or "max" that is missing or not a finite number takes its
// default (0, 1), finite values are limited to 0..1. Another root gives none.
std::vector<CCMappingEntry> readDocument (const juce::XmlElement& root);

// The mappings of a mapping file; none when the file is missing, or when it
// is refused: not a regular file (a folder, pipe or device), unreadable,
// larger than maxFileSize or not an XmlBlob, each named in one stderr line.
// `refused`, when given, gets the identity of a refused file (and is reset
// otherwise), for writeFile.
std::vector<CCMappingEntry> readFile (const juce::File& file,
                                      std::optional<atomicfile::FileIdentity>* refused = nullptr);

// Writes `data` as the whole content of `file`: into a temporary file in the
// same folder, flushed, then renamed over `file`, so the file is either the
// old one or the new one, never half-written. The folder is created when
// missing. A file readFile refused (`refused`, when it is still that file) is
// first moved aside ("CCMapping.ccm.bad", never over an earlier one), with
// one line; then `refused` is reset. On failure the old file stays, one line
// naming the file and the reason goes to stderr, and false is returned.
bool writeFile (const juce::File& file, const juce::MemoryBlock& data,
                std::optional<atomicfile::FileIdentity>* refused = nullptr);
} // namespace CCMappingFile
