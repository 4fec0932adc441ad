// A folder dropped on the bank list: up to four files of any name and
// content in it, imported as a bank and scanned by the library. Every file
// the import copies is byte for byte its source, nothing outside the bank is
// written, the dropped folder is left as it was, and the scan that follows
// leaves the engine sane.
//
// Input: a count byte, then per file a name length byte, the name's bytes,
// a two-byte content length (little-endian) and the content.
#include "presets/BankFolderImport.h"
#include "tests/fuzz/FuzzProcessor.h"
#include "tests/fuzz/FuzzSupport.h"

#include <filesystem>
#include <map>
#include <string>

namespace
{
struct Reader
{
    const uint8_t* data;
    size_t size, at = 0;

    bool take (size_t n, std::string& out)
    {
        if (size - at < n)
            return false;
        out.assign (reinterpret_cast<const char*> (data + at), n);
        at += n;
        return true;
    }
};

std::map<std::string, std::string> contentsOf (const std::filesystem::path& folder)
{
    std::map<std::string, std::string> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator (folder, error))
    {
        if (! entry.is_regular_file (error))
            continue;
        std::string text;
        if (FILE* f = std::fopen (entry.path().c_str(), "rb"))
        {
            char buffer[4096];
            size_t n;
            while ((n = std::fread (buffer, 1, sizeof (buffer), f)) > 0)
                text.append (buffer, n);
            std::fclose (f);
        }
        files[entry.path().filename().string()] = text;
    }
    return files;
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzz::rig();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& rig = fuzz::rig();
    namespace fs = std::filesystem;
    const fs::path presets = (rig.root().getFullPathName() + "/Presets").toStdString();
    const fs::path dropped = fs::path (fuzz::sandbox().getFullPathName().toStdString()) / "drop" / "Dropped";
    std::error_code error;
    fs::remove_all (dropped.parent_path(), error);
    fs::remove_all (presets / "Dropped", error);
    fs::create_directories (dropped, error);

    Reader in { data, size };
    std::string count;
    if (! in.take (1, count))
        return 0;
    for (int i = 0; i < (uint8_t) count[0] % 5; ++i)
    {
        std::string length, name, contentLength, content;
        if (! in.take (1, length) || ! in.take ((uint8_t) length[0], name) || ! in.take (2, contentLength))
            break;
        const size_t n = (uint8_t) contentLength[0] | ((size_t) (uint8_t) contentLength[1] << 8);
        if (! in.take (std::min (n, size - in.at), content))
            break;
        if (name.empty() || name.find ('/') != std::string::npos || name.find ('\0') != std::string::npos)
            continue;
        fuzz::writeRaw ((dropped / name).string(), content.data(), content.size());
    }

    const auto before = contentsOf (dropped);
    const auto result = bankfolderimport::importFolder (rig.root().getChildFile ("Presets"), juce::String (dropped.c_str()));
    FUZZ_CHECK (result.accepted, "a plain folder is taken as a bank");
    FUZZ_CHECK (contentsOf (dropped) == before, "the dropped folder is left as it was");

    const auto copied = contentsOf (presets / "Dropped");
    FUZZ_CHECK ((int) copied.size() == result.copied, "every copy counted is there");
    for (const auto& [name, text] : copied)
    {
        const auto source = before.find (name);
        FUZZ_CHECK (source != before.end() && source->second == text, juce::String ("a copy is its source: ") + name);
    }

    rig.library().rescan();
    fuzz::deliverQueued();
    rig.expectSaneEngine ("the scan of a dropped bank");
    return 0;
}
