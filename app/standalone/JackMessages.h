#pragma once

// libjack prints lines of its own on standard error whenever a client finds
// no server ("Cannot connect to server socket err = ...", "jack server is not
// running or cannot be started", ...), several times over while JUCE scans
// the JACK device type. While the application probes for a server it says
// what it found in words of its own, so libjack's lines are dropped then; at
// other times they are printed as libjack prints them. (JUCE routes them to
// a handler of its own once it opens a JACK client.)
namespace jackmessages
{
// While one exists, libjack's error and information lines are dropped.
// Any thread; the lines may come from any thread.
class QuietWhileProbing
{
public:
    QuietWhileProbing();
    ~QuietWhileProbing();

    QuietWhileProbing (const QuietWhileProbing&) = delete;
    QuietWhileProbing& operator= (const QuietWhileProbing&) = delete;
};
} // namespace jackmessages
