#pragma once

class ZEKFolders;

// Makes every audio processor created from now on use the product's preset
// library (OrvanePresetManager): the processor's
// initialisation creates the library, which scans the library folders and
// loads the first preset. Call once on the message thread before the first
// processor is created (the standalone application does so at start-up).
//
// `folders` (not owned, must outlive every processor) puts the library's
// files elsewhere; the process-wide application folders when null.
void installPresetLibrary (const ZEKFolders* folders = nullptr);
