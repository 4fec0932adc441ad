#pragma once

#include <juce_core/juce_core.h>

// The interface settings store: a few named text values that only the user
// interface reads (zoom, tooltips, OpenGL switch), kept for the life of the
// audio processor and persisted in "settings.xml" in the application root.
//
// The store's own base set holds values that are never saved; the persisted
// values are in `settings`, with case-sensitive keys and every value as text.
// Construction reads the file once; deletion writes it.
//
// This is the processor's first version of the store: it loads, keeps and
// writes the values. The editor's settings work extends it in place.
class ZEK_ModelManager : public juce::PropertySet
{
public:
    static constexpr const char* zoomKey = "interface_zoom_factor";
    static constexpr const char* tooltipKey = "helptooltip_enabled";

    // Reads "settings.xml" of rootFolder (the root of ZEKFolders when none is
    // given). Message thread.
    explicit ZEK_ModelManager (const juce::File& rootFolder = juce::File());

    // Writes the settings file.
    ~ZEK_ModelManager() override;

    // Writes every key of `settings` to the settings file: root "settings",
    // one "VALUE" per key in key order with "name" and "val". The text goes to
    // a temporary file beside the target, which then replaces it; on failure
    // the old file stays and one line goes to stderr. True when written. A
    // file that failed the stored-document checks at load is never written
    // over (false, silently): it is the user's to look at.
    bool save();

    juce::File getSettingsFile() const { return settingsFile; }

    // The interface zoom: the "interface_zoom_factor" text read as a number,
    // 1.0 when it is missing, not a number or outside 0.25..8.
    double getZoomFactor() const;

    // The persisted values.
    juce::PropertySet settings { false };

    // Settings files larger than this are not read (a real one is a few
    // hundred bytes).
    static constexpr juce::int64 maxFileSize = 1 << 20;

private:
    void load();

    juce::File settingsFile;
    bool keepRefusedFile = false;   // the file failed the checks at load

    JUCE_DECLARE_NON_COPYABLE (ZEK_ModelManager)
};
