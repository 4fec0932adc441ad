// The interface settings store as the editor sees it: which keys and values
// a file gives, in which order, and what the next save writes; and the one
// zoom rule of the editor and the window.

#include "app/ZEK_ModelManager.h"
#include "tests/support/OutputCapture.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace settings_store_test
{
namespace
{
using Pairs = std::vector<std::pair<std::string, std::string>>;

// Reads the in-memory set as key/value pairs in the set's own order, indexing keys and values in
// parallel, so comparisons check order as well as content.
Pairs pairsOf (juce::PropertySet& set)
{
    Pairs pairs;
    const auto& values = set.getAllProperties();
    for (int i = 0; i < values.size(); ++i)
        pairs.emplace_back (values.getAllKeys()[i].toStdString(), values.getAllValues()[i].toStdString());
    return pairs;
}

// The pairs of the written file, in file order, with the root's tag.
Pairs pairsInFile (const juce::File& file, juce::String* rootTag = nullptr)
{
    Pairs pairs;
    auto root = juce::parseXML (file);
    // A missing or unparsable file gives no pairs, so the comparison with the expected pairs fails
    // instead of crashing.
    if (root == nullptr)
        return pairs;
    if (rootTag != nullptr)
        *rootTag = root->getTagName();
    // Reads "name" and "val" from every child whatever its tag; a missing attribute gives an empty
    // string.
    for (auto* child : root->getChildIterator())
        pairs.emplace_back (child->getStringAttribute ("name").toStdString(), child->getStringAttribute ("val").toStdString());
    return pairs;
}

juce::String settingsText (const juce::String& children)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<settings>\n" + children + "</settings>\n";
}

// Counts newline characters: one message ending in a newline counts as one line.
int countLines (const std::string& text)
{
    return (int) std::count (text.begin(), text.end(), '\n');
}

// The keys the store adds when the file lacks them, in this order, after the keys the file gives;
// a file that has both gets neither.
const Pairs defaults { { "helptooltip_enabled", "1" }, { "interface_zoom_factor", "1" } };

struct FileRow
{
    const char* name;
    bool hasFile;
    juce::String text;
    // hasFile false means no file exists before the store is made; stderrLines is how many lines
    // its constructor writes to stderr.
    Pairs expected;       // in memory after loading, and in the next saved file
    int stderrLines;
};

std::vector<FileRow> fileRows()
{
    // A repeated name keeps its first place with the last value ("2"). A VALUE without val adds
    // nothing. The tag is read in lower case, but keys are not. Other attributes and tags are
    // skipped. The four unreadable texts give only the defaults and one message each; the last
    // one's comment pushes it past 1 << 20 bytes.
    return {
        { "no_file", false, {}, defaults, 0 },
        { "only_opengl_switch", true, settingsText ("  <VALUE name=\"opengl_disabled\" val=\"1\"/>\n"),
          { { "opengl_disabled", "1" }, { "helptooltip_enabled", "1" }, { "interface_zoom_factor", "1" } }, 0 },
        { "duplicate_name_second_wins_at_first_place", true,
          settingsText ("  <VALUE name=\"interface_zoom_factor\" val=\"1.5\"/>\n"
                        "  <VALUE name=\"helptooltip_enabled\" val=\"0\"/>\n"
                        "  <VALUE name=\"interface_zoom_factor\" val=\"2\"/>\n"),
          { { "interface_zoom_factor", "2" }, { "helptooltip_enabled", "0" } }, 0 },
        { "value_without_val_ignored", true, settingsText ("  <VALUE name=\"interface_zoom_factor\"/>\n"), defaults, 0 },
        { "lower_case_tag_read", true, settingsText ("  <value name=\"interface_zoom_factor\" val=\"1.5\"/>\n"),
          { { "interface_zoom_factor", "1.5" }, { "helptooltip_enabled", "1" } }, 0 },
        { "capitalised_zoom_key_is_separate", true, settingsText ("  <VALUE name=\"INTERFACE_ZOOM_FACTOR\" val=\"2\"/>\n"),
          { { "INTERFACE_ZOOM_FACTOR", "2" }, { "helptooltip_enabled", "1" }, { "interface_zoom_factor", "1" } }, 0 },
        { "unknown_keys_and_other_tags", true,
          settingsText ("  <VALUE name=\"someone_elses\" val=\"x y\" extra=\"1\"/>\n  <OTHER name=\"a\" val=\"b\"/>\n"),
          { { "someone_elses", "x y" }, { "helptooltip_enabled", "1" }, { "interface_zoom_factor", "1" } }, 0 },
        { "not_xml", true, "this is not a settings file", defaults, 1 },
        { "unterminated", true, "<settings><VALUE name=\"a\" val=\"b\">", defaults, 1 },
        { "doctype", true, "<!DOCTYPE settings [<!ENTITY x \"y\">]><settings><VALUE name=\"a\" val=\"&x;\"/></settings>", defaults, 1 },
        { "over_one_mebibyte", true,
          settingsText ("  <VALUE name=\"interface_zoom_factor\" val=\"2\"/>\n<!-- " + juce::String::repeatedString ("x", 1 << 20) + " -->\n"),
          defaults, 1 },
    };
}

class SettingsStoreFile : public ::testing::TestWithParam<FileRow> {};
} // namespace

TEST_P (SettingsStoreFile, LoadsTheKeysInOrderAndTheNextSaveWritesThem)
{
    const auto& row = GetParam();
    testsupport::TempFolder root;
    const auto file = root / "settings.xml";
    if (row.hasFile)
    {
        ASSERT_TRUE (file.replaceWithText (row.text));
    }

    // Capture starts before the store is made, since loading happens in its constructor.
    testsupport::StderrCapture errors;
    ZEK_ModelManager store (root.getFile());
    const auto said = errors.text();
    EXPECT_EQ (countLines (said), row.stderrLines) << said;
    if (row.stderrLines > 0)
    {
        // Any message must name the file's full path.
        EXPECT_NE (said.find (file.getFullPathName().toStdString()), std::string::npos) << said;
    }

    EXPECT_EQ (pairsOf (store.settings), row.expected);
    // Nothing is written before the first save.
    EXPECT_EQ (file.existsAsFile(), row.hasFile);

    // Even an unreadable file is overwritten by the first save, with the in-memory pairs in memory
    // order under a "settings" root.
    ASSERT_TRUE (store.save());
    juce::String tag;
    EXPECT_EQ (pairsInFile (file, &tag), row.expected);
    EXPECT_EQ (tag, "settings");
    EXPECT_TRUE (file.loadFileAsString().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
}

INSTANTIATE_TEST_SUITE_P (Rows, SettingsStoreFile, ::testing::ValuesIn (fileRows()),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (SettingsStore, RealNumbersAreStoredInTheirGeneralForm)
{
    testsupport::TempFolder root;
    ZEK_ModelManager store (root.getFile());

    // 2139 / 1069.5 is exactly 2, stored as "2". The widened 0.6f, 0.60000002384185791015625, is
    // kept to 20 significant digits.
    store.setRealValue (ZEK_ModelManager::zoomKey, 2139.0 / 1069.5);
    EXPECT_EQ (store.settings.getValue (ZEK_ModelManager::zoomKey), "2");
    store.setRealValue (ZEK_ModelManager::zoomKey, static_cast<double> (0.6f));
    EXPECT_EQ (store.settings.getValue (ZEK_ModelManager::zoomKey), "0.60000002384185791016");
    store.setRealValue (ZEK_ModelManager::zoomKey, 1.5);
    ASSERT_TRUE (store.save());
    // With no file the defaults come in their order, so the zoom set last still follows
    // helptooltip_enabled.
    EXPECT_EQ (pairsInFile (store.getSettingsFile()), (Pairs { { "helptooltip_enabled", "1" }, { "interface_zoom_factor", "1.5" } }));
}

TEST (SettingsStore, ZoomRuleAndItsEditorSizes)
{
    const struct
    {
        const char* text;
        float zoom;
        int width, height;
    } rows[] = {
        { "1.0", 1.0f, 1069, 682 },
        { "1", 1.0f, 1069, 682 },
        { "1.25", 1.25f, 1336, 852 },
        { "1.5", 1.5f, 1604, 1023 },
        { "2", 2.0f, 2139, 1364 },
        { "4", 4.0f, 4278, 2728 },
        { "0.6", 0.6f, 641, 409 },
        { "abc", 1.0f, 1069, 682 },
        { "0", 1.0f, 1069, 682 },
        { "-1", 1.0f, 1069, 682 },
        { "nan", 1.0f, 1069, 682 },
        { "inf", 1.0f, 1069, 682 },
        { "1e300", 1.0f, 1069, 682 },   // infinite as a float
        { "1e400", 1.0f, 1069, 682 },
        { "", 1.0f, 1069, 682 },
        { "10", 4.0f, 4278, 2728 },
        { "0.1", 0.6f, 641, 409 },
    };

    testsupport::TempFolder root;
    ZEK_ModelManager store (root.getFile());
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.text);
        const float zoom = ZEK_ModelManager::zoomFromText (row.text);
        EXPECT_EQ (zoom, row.zoom);
        EXPECT_EQ (ZEK_ModelManager::editorWidthForZoom (zoom), row.width);
        EXPECT_EQ (ZEK_ModelManager::editorHeightForZoom (zoom), row.height);

        // The stored text must give the same zoom through getZoomFactor as through zoomFromText.
        store.settings.setValue (ZEK_ModelManager::zoomKey, row.text);
        EXPECT_EQ (store.getZoomFactor(), row.zoom);
    }

    // With no zoom key at all, the zoom is 1.
    store.settings.removeValue (ZEK_ModelManager::zoomKey);
    EXPECT_EQ (store.getZoomFactor(), 1.0f);
}
} // namespace settings_store_test
