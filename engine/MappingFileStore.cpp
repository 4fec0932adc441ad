/*
 * Reads and writes the mapping file through CCMappingFile, taking each set it writes from the
 * owner's snapshot callback while holding a file lock. When changed() can't write on the calling
 * thread, it bumps an atomic request count and queues a message to the store's own listener.
 * writeRequested compares that count with the one recorded at the last write, so several queued
 * requests end in one write. close detaches the listener and writes whatever is still pending.
 */
#include "engine/MappingFileStore.h"

#include "framework/XmlBlob.h"
#include "framework/AudioThreadMarker.h"
#include "framework/ZEKMessage.h"

namespace
{
// The private code of a save request; only the store's own listener sees it.
constexpr int32_t saveRequestCode = 1;
} // namespace

class MappingFileStore::SaveRequestListener final : public ZEKMessageListener
{
public:
    explicit SaveRequestListener (MappingFileStore& s) : owner (s) {}

    long handleZEKMessage (ZEKMessage* message) override
    {
        // Other message types on the broadcaster are ignored and answered with 0.
        if (message != nullptr && message->type == saveRequestCode)
            owner.writeRequested();
        return 0;
    }

private:
    MappingFileStore& owner;
};

MappingFileStore::MappingFileStore (const juce::File& root, const ParameterInfoBaseInterface& parameterCatalogue,
                                    Snapshot snapshot)
    : rootFolder (root),
      catalogue (parameterCatalogue),
      takeSnapshot (std::move (snapshot))
{
    saveRequestListener = std::make_unique<SaveRequestListener> (*this);
    saveRequests.addListener (saveRequestListener.get());
}

MappingFileStore::~MappingFileStore()
{
    saveRequests.removeListener (saveRequestListener.get());
}

void MappingFileStore::close()
{
    saveRequests.removeListener (saveRequestListener.get());

    bool pending;
    {
        const juce::ScopedLock fl (fileLock);
        // Read under the file lock because savedRequestCount is only guarded by it.
        pending = saveRequestCount.load() != savedRequestCount;
    }
    if (pending)
        write();
}

std::vector<CCMappingEntry> MappingFileStore::read()
{
    // Saves interrupted in an earlier session left their temporary files.
    atomicfile::removeStaleTemporaries (getFile().getParentDirectory());

    std::optional<atomicfile::FileIdentity> refused;
    auto entries = CCMappingFile::readFile (getFile(), &refused);

    const juce::ScopedLock fl (fileLock);
    refusedFile = refused;
    return entries;
}

void MappingFileStore::write()
{
    // The file lock keeps writes in the order of the snapshots they carry.
    const juce::ScopedLock fl (fileLock);
    // Recorded before the snapshot is taken. A request counted after this point leaves the two
    // counts unequal, so a later writeRequested writes again rather than losing that change.
    savedRequestCount = saveRequestCount.load();

    const auto entries = takeSnapshot();
    const auto document = CCMappingFile::createDocument (entries, catalogue);

    juce::MemoryBlock data;
    writeXmlBlob (*document, data);
    CCMappingFile::writeFile (getFile(), data, &refusedFile);
    ++numWrites;
}

void MappingFileStore::changed()
{
    const bool onAudioThread = AudioThreadMarker::isCurrentThreadMarked();
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();

    // Writes at once only off the audio thread, and only when this is the message thread or no
    // message manager exists; every other case is queued.
    if (! onAudioThread && (messageManager == nullptr || messageManager->isThisTheMessageThread()))
        write();
    else
        requestSave();
}

void MappingFileStore::requestSave()
{
    // Counted before sending, so the listener's comparison already sees this request when the
    // message arrives.
    saveRequestCount.fetch_add (1);

    MessageData data;
    data.type = saveRequestCode;
    saveRequests.sendMessageData (data, SendMode::queued);
}

void MappingFileStore::writeRequested()
{
    const juce::ScopedLock fl (fileLock);
    // Example: three queued requests raise the count to 3. The first handler writes and stores 3;
    // the other two find equal counts and return.
    if (saveRequestCount.load() != savedRequestCount)
        write();
}
