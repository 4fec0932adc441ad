#pragma once

// The interface's shared colours: the 42-entry palette (by index or by name),
// the module-slot colours derived from it, and the colour of a modulation
// source. Plain ARGB constants, usable before any JUCE object exists.

#include "framework/ModuleIdTable.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstdint>

namespace ZEKPalette
{
    enum Entry : int
    {
        sourceSpare, slotOsc1, slotOsc2, slotOsc3, slotOsc4, slotNoise, slotFeedback,
        slotMixer, slotInsertFx1, slotInsertFx2, slotFilter, slotModulation1,
        slotModulation2, slotModulation3, slotModulation4, slotModulation5,
        slotKeyboardFollow, keyboardFollowOut1, keyboardFollowOut3, keyboardFollowOut4,
        slotMasterFx1, slotMasterFx2, slotMasterFx3, buttonBackground, spareDark,
        moduleAreaBackground, controlBackground, panelBackground, text, spareGrey,
        displayBackground, activeCurve, inactiveFill, inactiveOutline, accent,
        spareBlue, spareGreen, arrowButtonText, labelText, dimText, idleText, mutedGrey,
        numEntries
    };

    inline constexpr std::array<std::uint32_t, numEntries> argb {
        0xFFFF3008, 0xFFFA0043, 0xFFFF9900, 0xFF2AFEB1, 0xFF0053F2, 0xFFFC56D7, 0xFFF74E41,
        0xFF0A1741, 0xFF0A2241, 0xFF0AEA41, 0xFF40EA41, 0xFF7AFD00, 0xFF9719CC, 0xFF00B6E5,
        0xFF20BF2A, 0xFFFD89CE, 0xFFB4B4B4, 0xFF168F93, 0xFF0649D1, 0xFF002364, 0xFFC4EA41,
        0xFFC8EA41, 0xFF2DEAA5, 0xFF222222, 0xFF101010, 0xFF0A0A0A, 0xFF1E1E1E, 0xFF242424,
        0xFFC8C8C8, 0xFF5F5F5F, 0xFF262626, 0xFFCDA700, 0xFF282828, 0xFF303030, 0xFFFED114,
        0xFF0000FF, 0xFF00FF00, 0xFFDADADA, 0xFFC8C8C8, 0xFF9D9D9D, 0xFFBEBEBE, 0xFF787878
    };

    // Out-of-range indices give opaque black.
    inline juce::Colour colour (int index) noexcept
    {
        return juce::Colour (index >= 0 && index < numEntries ? argb[(size_t) index] : 0xFF000000u);
    }
}

// Colour of each module slot by slot id 0..21 (0: the module has no slot).
// The master effects (17-19) take palette 20-22.
inline constexpr std::array<std::uint32_t, 22> SlotColourTable {
    0xFF000000,
    ZEKPalette::argb[ZEKPalette::slotOsc1], ZEKPalette::argb[ZEKPalette::slotOsc2],
    ZEKPalette::argb[ZEKPalette::slotOsc3], ZEKPalette::argb[ZEKPalette::slotOsc4],
    ZEKPalette::argb[ZEKPalette::slotNoise], ZEKPalette::argb[ZEKPalette::slotFeedback],
    ZEKPalette::argb[ZEKPalette::slotMixer], ZEKPalette::argb[ZEKPalette::slotInsertFx1],
    ZEKPalette::argb[ZEKPalette::slotInsertFx2], ZEKPalette::argb[ZEKPalette::slotFilter],
    ZEKPalette::argb[ZEKPalette::slotModulation1], ZEKPalette::argb[ZEKPalette::slotModulation2],
    ZEKPalette::argb[ZEKPalette::slotModulation3], ZEKPalette::argb[ZEKPalette::slotModulation4],
    ZEKPalette::argb[ZEKPalette::slotModulation5], ZEKPalette::argb[ZEKPalette::slotKeyboardFollow],
    ZEKPalette::argb[ZEKPalette::slotMasterFx1], ZEKPalette::argb[ZEKPalette::slotMasterFx2],
    ZEKPalette::argb[ZEKPalette::slotMasterFx3],
    0xFF000000, 0xFF000000
};

// Keyboard-follow outputs 1..4.
inline constexpr std::array<std::uint32_t, 4> KeyboardFollowOutputColours {
    ZEKPalette::argb[ZEKPalette::keyboardFollowOut1], ZEKPalette::argb[ZEKPalette::slotKeyboardFollow],
    ZEKPalette::argb[ZEKPalette::keyboardFollowOut3], ZEKPalette::argb[ZEKPalette::keyboardFollowOut4]
};

// Module id to its slot id 0..21. The envelope, LFO and sequencer of
// modulation channel c share slot 11 + c; the three oscillator kinds of OSC n
// share slot n.
inline constexpr std::array<int, numModuleIds> ModuleColourIndex {
    0, 16, 11, 12, 13, 14, 15,          // input bus, keyboard follow, envelopes
    1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4, // oscillators
    7,                                  // mixer
    8, 8, 8, 8, 8, 8, 8, 8, 8,          // insert set 1 and its bypass
    10, 10, 10,                         // filters and their bypass
    9, 9, 9, 9, 9, 9, 9, 9, 9,          // insert set 2 and its bypass
    20, 6, 0,                           // VCA, feedback, output bus
    0, 16,                              // program voice input bus, keyboard follow
    11, 12, 13, 14, 15,                 // LFOs
    11, 12, 13, 14, 15,                 // sequencers
    5, 0, 0,                            // noise, program output bus, master input bus
    17, 17, 17, 17, 17, 17, 17, 17, 17, 17, 0, // effect set 1, stereo mixer
    18, 18, 18, 18, 18, 18, 18, 18, 18, 18, 0, // effect set 2, stereo mixer
    19, 19, 19, 19, 19, 19, 19, 19, 19, 19,    // effect set 3
    0, 0, 21, 0, 0                      // output bus, synthesizer, arpeggiator, configurations
};

// The colour a modulation source (and every connection from it) is shown in.
// Unknown module ids give opaque black.
juce::Colour getModulationSourceColour (int moduleId, int outputPin);
