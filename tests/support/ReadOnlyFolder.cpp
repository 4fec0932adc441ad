#include "tests/support/ReadOnlyFolder.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport
{
namespace
{
juce::String failed (const char* step)
{
    return juce::String (step) + ": " + juce::String (std::strerror (errno));
}
} // namespace

ReadOnlyFolder::ReadOnlyFolder (const juce::File& folderToLock)
    : folder (folderToLock)
{
    const auto path = folder.getFullPathName().toStdString();
    if (::geteuid() != 0)
    {
        real = ::chmod (path.c_str(), 0555) == 0;
        if (! real)
            reason = failed ("chmod");
        return;
    }

    previousNamespace = ::open ("/proc/thread-self/ns/mnt", O_RDONLY | O_CLOEXEC);
    // Going back to a namespace moves the thread to its root folder.
    workingFolder = ::open (".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (previousNamespace < 0)
    {
        reason = failed ("open the mount namespace");
        return;
    }

    // A new mount namespace for this thread alone (it takes a private copy
    // of the thread's file-system context; the other threads keep theirs).
    if (::unshare (CLONE_NEWNS) != 0)
    {
        reason = failed ("unshare");
        return;
    }

    // Nothing done here may reach the namespace the thread came from.
    if (::mount (nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    {
        reason = failed ("make the mounts private");
        return;
    }

    if (::mount (path.c_str(), path.c_str(), nullptr, MS_BIND, nullptr) != 0)
    {
        reason = failed ("bind");
        return;
    }
    mounted = true;

    if (::mount (nullptr, path.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0)
    {
        reason = failed ("remount read-only");
        return;
    }
    real = true;
}

ReadOnlyFolder::~ReadOnlyFolder()
{
    const auto path = folder.getFullPathName().toStdString();
    if (::geteuid() != 0)
    {
        if (real)
            ::chmod (path.c_str(), 0755);
        return;
    }

    if (mounted)
        ::umount2 (path.c_str(), MNT_DETACH);
    if (previousNamespace >= 0)
    {
        ::setns (previousNamespace, CLONE_NEWNS);
        ::close (previousNamespace);
    }
    if (workingFolder >= 0)
    {
        [[maybe_unused]] const int back = ::fchdir (workingFolder);
        ::close (workingFolder);
    }
}
} // namespace testsupport
