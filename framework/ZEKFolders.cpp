#include "framework/ZEKFolders.h"

#include "framework/FolderListing.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <sys/types.h>

juce::String ZEKFolders::productFolderName;

namespace
{
void reportUncreatable (const juce::File& folder, const juce::String& reason)
{
    std::fprintf (stderr, "ZEKFolders: cannot create folder \"%s\": %s\n",
                  folder.getFullPathName().toRawUTF8(), reason.toRawUTF8());
}

// The real cause when a file stands where a folder of ours goes, or above it.
void reportNotAFolder (const juce::File& file)
{
    std::fprintf (stderr, "ZEKFolders: \"%s\" is a file, not a folder, so nothing can be kept in it\n",
                  file.getFullPathName().toRawUTF8());
}

// Creates folder and any missing parents; reports one line on failure: a file
// at the folder's place or at a parent's is named as such.
void createFolder (const juce::File& folder)
{
    auto f = folder;
    while (! f.exists() && f.getParentDirectory() != f)
        f = f.getParentDirectory();
    if (f.exists() && ! f.isDirectory())
    {
        reportNotAFolder (f);
        return;
    }

    const auto made = ZEKFolders::makeFolder (folder);
    if (made.failed())
    {
        if (folder.exists() && ! folder.isDirectory())
            reportNotAFolder (folder);
        else
            reportUncreatable (folder, made.getErrorMessage());
    }
}

bool hasSubFolder (const juce::File& folder)
{
    // Hidden folders count as banks too.
    return ! folderlisting::list (folder, folderlisting::Kind::folders).isEmpty();
}
} // namespace

juce::Result ZEKFolders::makeFolder (const juce::File& folder)
{
    juce::Array<juce::File> missing;
    for (auto f = folder; ! f.exists(); f = f.getParentDirectory())
    {
        missing.insert (0, f);
        if (f.getParentDirectory() == f)
            break;
    }

    // rwx for the owner and read-only for the others (never world-writable,
    // whatever the umask).
    for (auto& f : missing)
        if (::mkdir (f.getFullPathName().toRawUTF8(), 0755) != 0 && errno != EEXIST)
            return juce::Result::fail (std::strerror (errno));

    if (! folder.isDirectory())
        return juce::Result::fail ("a file stands in its place");
    return juce::Result::ok();
}

ZEKFolders::ZEKFolders (const juce::File& root)
    : presetsFolder (root.getChildFile ("Presets")),
      wavetablesFolder (root.getChildFile ("Wavetables")),
      subPresetsFolder (root.getChildFile ("SubPresets")),
      rootFolder (root)
{
    // Anything standing at a path, file or folder, counts as existing; a
    // file where a folder goes is said once, and nothing is made inside it.
    createFolder (presetsFolder);

    if (presetsFolder.isDirectory() && ! hasSubFolder (presetsFolder))
    {
        const auto user = presetsFolder.getChildFile ("User");
        if (! user.exists())
            createFolder (user);
    }

    // Below a root that is a file, the presets folder has said so already.
    if (root.isDirectory() || ! root.exists())
        createFolder (subPresetsFolder);
}

juce::File ZEKFolders::rootForDataHome (const juce::String& dataHome, const juce::File& homeFolder,
                                        const juce::String& productName)
{
    // Only an absolute path counts (JUCE would also take "~..." as one).
    const auto base = dataHome.startsWithChar ('/')
                          ? juce::File (dataHome)
                          : homeFolder.getChildFile (".local").getChildFile ("share");
    const auto maker = base.getChildFile ("ZEK");
    return productName.isEmpty() ? maker : maker.getChildFile (productName);
}

juce::File ZEKFolders::getPlatformRoot (const juce::String& productName)
{
   #if JUCE_MAC
    const juce::File maker ("/Library/Application Support/ZEK");
    return productName.isEmpty() ? maker : maker.getChildFile (productName);
   #else
    const char* dataHome = std::getenv ("XDG_DATA_HOME");
    return rootForDataHome (dataHome != nullptr ? juce::String::fromUTF8 (dataHome) : juce::String(),
                            juce::File::getSpecialLocation (juce::File::userHomeDirectory),
                            productName);
   #endif
}

namespace
{
ZEKFolders* folders = nullptr;

// Built before any first use, so destroyed after every static made later: it
// frees the folders when the program ends or a plug-in host unloads the
// module, which may then be loaded again.
struct FoldersRelease
{
    ~FoldersRelease()
    {
        delete folders;
        folders = nullptr;
    }
} foldersRelease;
} // namespace

ZEKFolders* ZEKFolders::getInstance()
{
    // Built once, on first use.
    static ZEKFolders* const instance = folders = new ZEKFolders (getPlatformRoot (productFolderName));
    return instance;
}
