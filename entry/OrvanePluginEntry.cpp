#include "gui/editor/ProductEditorInstaller.h"
#include "presets/PresetLibraryInstaller.h"

// The plug-ins' only source of their own. The host makes every processor
// through createPluginFilter (in the processor library), so the product's
// parts are installed when the host loads the module, before the first
// instance exists: the same parts the standalone application installs.
namespace
{
const bool productPartsInstalled = [] {
    installPresetLibrary();
    installProductEditor();
    return true;
}();
} // namespace
