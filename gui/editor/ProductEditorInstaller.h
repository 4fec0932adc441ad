#pragma once

// Makes OrvaneAudioProcessor::createEditor build the product editor. The
// standalone program calls it once, after installing the preset library and
// before the window makes its first processor.
void installProductEditor();
