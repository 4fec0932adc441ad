#pragma once

#include "framework/AtomicFile.h"

#include <juce_core/juce_core.h>

#include <optional>

// The interface settings store: a few named text values that only the user
// interface reads (zoom, tooltips, OpenGL switch), kept for the life of the
// audio processor and persisted in "settings.xml" in the application root.
//
// The store's own base set holds values that are never saved; the persisted
// values are in `settings`, with case-sensitive keys and every value as text.
// Construction reads the file once; deletion writes it.
//
// A file that is missing gets the defaults ("helptooltip_enabled" "1",
// "interface_zoom_factor" "1"); a file that cannot be used (not a regular
// file, too large, unreadable, refused by the document checks, not XML) is
// named once on stderr and acts as a missing one, and the first save moves it
// aside ("settings.xml.bad", never over an earlier one) before writing; a file
// lacking either default key gets it appended after the loaded keys.
class ZEK_ModelManager : public juce::PropertySet
{
public:
    static constexpr const char* zoomKey = "interface_zoom_factor";
    static constexpr const char* tooltipKey = "helptooltip_enabled";
    static constexpr const char* openGLDisabledKey = "opengl_disabled";

    // The editor's size at zoom 1 (the width is truncated from 1069.5 x zoom)
    // and the zoom's limits.
    static constexpr double editorBaseWidth = 1069.5;
    static constexpr float editorBaseHeight = 682.0f;
    static constexpr float minimumZoom = 0.6f;
    static constexpr float maximumZoom = 4.0f;

    // Reads "settings.xml" of rootFolder (the root of ZEKFolders when none is
    // given). Message thread.
    explicit ZEK_ModelManager (const juce::File& rootFolder = juce::File());

    // Writes the settings file.
    ~ZEK_ModelManager() override;

    // Writes every key of `settings` to the settings file: root "settings",
    // one "VALUE" per key in key order with "name" and "val". The text goes to
    // a temporary file beside the target, which then replaces it; on failure
    // the old file stays and one line goes to stderr. True when written, or
    // when the file holds that text already (it is then not touched). A file
    // that could not be used at load is moved aside first (one line).
    bool save();

    juce::File getSettingsFile() const { return settingsFile; }

    // The interface zoom of the stored "interface_zoom_factor" (zoomFromText).
    float getZoomFactor() const;

    // Stores a real number in its general text form ("%.20g": 1.0 is "1").
    void setRealValue (const juce::String& key, double value);

    // The one zoom rule of the editor and the window: the text read as a
    // double (its leading number, 0 when none), narrowed to a float; 1 when
    // that is not a positive finite number, otherwise limited to 0.6..4.
    static float zoomFromText (const juce::String& text);
    // trunc (double (zoom) x 1069.5) and trunc (zoom x 682) in float.
    static int editorWidthForZoom (float zoom);
    static int editorHeightForZoom (float zoom);

    // The persisted values.
    juce::PropertySet settings { false };

    // Settings files larger than this are not read (a real one is a few
    // hundred bytes).
    static constexpr juce::int64 maxFileSize = 1 << 20;

private:
    void load();
    void loadValues();
    void setMissingDefaults();

    juce::File settingsFile;
    // The file that was there but could not be used, until it is moved aside.
    std::optional<atomicfile::FileIdentity> refusedAtLoad;

    JUCE_DECLARE_NON_COPYABLE (ZEK_ModelManager)
};
