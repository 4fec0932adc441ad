#pragma once

#include <juce_core/juce_core.h>

namespace testsupport
{
// Makes a folder read-only for real while it lives, as a user meets it: a
// file cannot be made, replaced or deleted in it. Not as root, the folder's
// permissions are set to 0555. Root writes past permissions, so there the
// folder is bind-mounted read-only onto itself in a mount namespace that
// only the calling thread enters (the other threads and processes see the
// folder as it was); the thread goes back to its namespace at the end.
// Writes then fail with EACCES or EROFS. isReal() is false when neither way
// works (root without the right to make a namespace); tests skip then.
// Only the calling thread's file operations are affected under root.
class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder (const juce::File& folder);
    ~ReadOnlyFolder();

    bool isReal() const noexcept { return real; }
    // Why it is not real, for the skip message.
    const juce::String& whyNot() const noexcept { return reason; }

    ReadOnlyFolder (const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator= (const ReadOnlyFolder&) = delete;

private:
    juce::File folder;
    bool real = false;
    bool mounted = false;
    int previousNamespace = -1;
    int workingFolder = -1;
    juce::String reason;
};
} // namespace testsupport
