/*
 * Stores the folders for processors created later and registers a factory, so each processor's
 * preset library is an OrvanePresetManager built with those folders.
 */
#include "presets/PresetLibraryInstaller.h"

#include "app/OrvaneAudioProcessor.h"
#include "presets/OrvanePresetManager.h"

#include <atomic>

namespace
{
std::atomic<const ZEKFolders*> libraryFolders { nullptr };

ZEKPresetManagerInterface* createPresetLibrary (ZEKAudioProcessorInterface& processor)
{
    return new OrvanePresetManager (&processor, libraryFolders.load());
}
} // namespace

void installPresetLibrary (const ZEKFolders* folders)
{
    libraryFolders.store (folders);
    OrvaneAudioProcessor::setPresetLibraryFactory (createPresetLibrary);
}
