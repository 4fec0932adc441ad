#pragma once

#include "engine/CCMapping.h"
#include "framework/AtomicFile.h"
#include "framework/ZEKMessageBroadcaster.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ParameterInfoBaseInterface;

// The MIDI processor's mapping file "CCMapping.ccm": reads it, and writes the
// global set its owner hands it (temporary file and rename), never on the
// audio thread. A change there leaves a save request that travels through the
// real-time FIFO on a broadcaster of its own and is carried out on the
// message thread; requests that pile up are written once.
class MappingFileStore
{
public:
    // The global set as it is now; taken under the file lock, so writes keep
    // the order of the snapshots they carry.
    using Snapshot = std::function<std::vector<CCMappingEntry>()>;

    // `catalogue` names parameters in the file and must outlive the store.
    MappingFileStore (const juce::File& rootFolder, const ParameterInfoBaseInterface& catalogue,
                      Snapshot takeSnapshot);
    ~MappingFileStore();

    juce::File getFile() const { return rootFolder.getChildFile (CCMappingFile::fileName); }

    // Removes the temporary files of interrupted saves and reads the file; a
    // file refused here is moved aside before the first write.
    std::vector<CCMappingEntry> read();

    // Writes the snapshot now. Not on the audio thread.
    void write();

    // After a change of the global set: writes the file now on the message
    // thread (or where there is none); other threads leave a save request.
    void changed();

    // Writes the file now when a save request is still waiting.
    void writeRequested();

    // Stops taking requests and writes the one still waiting, so it is not
    // lost. The owner calls it while its snapshot can still be taken.
    void close();

    // File writes carried out since construction.
    int getNumWrites() const noexcept { return numWrites.load(); }

private:
    class SaveRequestListener;

    void requestSave();

    juce::File rootFolder;
    const ParameterInfoBaseInterface& catalogue;
    Snapshot takeSnapshot;

    juce::CriticalSection fileLock;   // orders file writes; never taken under the owner's lock
    ZEKMessageBroadcaster saveRequests;
    std::unique_ptr<SaveRequestListener> saveRequestListener;
    std::atomic<uint32_t> saveRequestCount { 0 };
    uint32_t savedRequestCount = 0;   // under fileLock
    // A mapping file refused at read, moved aside before the first write; under fileLock.
    std::optional<atomicfile::FileIdentity> refusedFile;
    std::atomic<int> numWrites { 0 };

    JUCE_DECLARE_NON_COPYABLE (MappingFileStore)
};
