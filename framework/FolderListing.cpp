/*
 * Lists a folder with POSIX readdir and turns a name into a juce::File only after the name passes
 * a strict UTF-8 check. Names that fail are dropped and counted in one line on stderr.
 */
#include "framework/FolderListing.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

// Paths that are not UTF-8 keep their bytes only through the mended JUCE
// (cmake/OrvaneJuce.cmake).
#if ! defined (ORVANE_JUCE_UTF8_BYTES_KEPT)
 #error "JUCE's UTF-8 pointer is not the mended one: check the include directories"
#endif

namespace folderlisting
{
bool isValidUtf8 (const void* bytes, std::size_t n) noexcept
{
    const auto* s = static_cast<const uint8_t*> (bytes);
    std::size_t i = 0;
    while (i < n)
    {
        const uint8_t c = s[i];
        // A zero byte is refused even inside the given size, so a name that passes has no embedded
        // terminator.
        if (c == 0)
            return false;
        if (c < 0x80)
        {
            ++i;
            continue;
        }

        std::size_t extra;
        uint32_t cp;
        // Leads 0xc0 and 0xc1 could only start over-long two-byte forms, so they fall to the final
        // else along with stray continuation bytes; 0xf4 is the highest lead that can reach
        // U+10FFFF.
        if (c >= 0xc2 && c <= 0xdf)      { extra = 1; cp = c & 0x1f; }
        else if (c >= 0xe0 && c <= 0xef) { extra = 2; cp = c & 0x0f; }
        else if (c >= 0xf0 && c <= 0xf4) { extra = 3; cp = c & 0x07; }
        else return false;

        // The continuation bytes must fit before they are read: a three-byte lead two bytes from
        // the end fails.
        if (n - i <= extra)
            return false;
        for (std::size_t k = 1; k <= extra; ++k)
        {
            if ((s[i + k] & 0xc0) != 0x80)
                return false;
            cp = (cp << 6) | (s[i + k] & 0x3f);
        }

        // Rejects over-long three- and four-byte forms, values past U+10FFFF and surrogates: E0 80
        // 80 decodes to 0, which is below 0x800, and fails.
        if ((extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000)
            || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff))
            return false;
        i += extra + 1;
    }
    return true;
}

juce::Array<juce::File> list (const juce::File& folder, Kind kind)
{
    juce::Array<juce::File> entries;
    const auto path = folder.getFullPathName();
    if (path.isEmpty())
        return entries;

    // A folder that cannot be opened gives an empty list.
    DIR* dir = ::opendir (path.toRawUTF8());
    if (dir == nullptr)
        return entries;

    int skipped = 0;
    while (const dirent* entry = ::readdir (dir))
    {
        const char* name = entry->d_name;
        if (std::strcmp (name, ".") == 0 || std::strcmp (name, "..") == 0)
            continue;

        if (! isValidUtf8 (name, std::strlen (name)))
        {
            ++skipped;
            continue;
        }

        // Only a filtered listing calls stat. fstatat without AT_SYMLINK_NOFOLLOW follows links,
        // so a link to a folder counts as a folder, and an entry whose stat fails counts as not a
        // folder.
        if (kind != Kind::both)
        {
            struct stat info {};
            const bool isFolder = ::fstatat (::dirfd (dir), name, &info, 0) == 0 && S_ISDIR (info.st_mode);
            if (isFolder != (kind == Kind::folders))
                continue;
        }

        // Joined as text: getChildFile reads a name that starts with "~" as
        // a home folder.
        entries.add (juce::File (path + "/" + juce::String::fromUTF8 (name)));
    }
    ::closedir (dir);

    // One summary line per listing, not one per name.
    if (skipped > 0)
    {
        std::fprintf (stderr, "\"%s\": %d %s skipped: file name is not UTF-8\n", path.toRawUTF8(), skipped,
                      skipped == 1 ? "entry" : "entries");
        std::fflush (stderr);
    }
    return entries;
}
} // namespace folderlisting
