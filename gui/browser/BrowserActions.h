#pragma once

// The action texts the browser's parts exchange with the main panel through
// juce::ActionBroadcaster. They are compared whole, except the delete-bank
// request, whose names follow the prefix (the main panel takes the names
// from the page's pending list, never from this text).
namespace BrowserActions
{
inline constexpr const char* openSaveAs = "open save as window";
inline constexpr const char* openDeletePreset = "open delete preset window";
inline constexpr const char* openNewBank = "open new bank window";
inline constexpr const char* openDeleteBank = "open delete bank window:";
inline constexpr const char* closeCurrentWindow = "close current window";
inline constexpr const char* updateBankFolder = "update bank folder";
inline constexpr const char* updatePresetFolder = "update preset folder";
} // namespace BrowserActions
