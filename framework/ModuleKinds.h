#pragma once

// The module kinds the engine uses: each has an identifier class
// (<Name>Identifier) and a configuration class (<Name>Config).
// Columns: kind name, ModuleType, number of configuration values.
// The port layout of every kind is in ModulePorts.cpp.
#define ZEK_MODULE_KINDS(X) \
    X (KeyboardFollow, 5, 23) \
    X (InputBus, 7, 0) \
    X (OutputBus, 8, 0) \
    X (Mixer, 9, 6) \
    X (Arpeggiator, 10, 11) \
    X (StereoMixer, 12, 0) \
    X (AdsrEnvelope, 15, 5) \
    X (WavetableOscillator, 17, 7) \
    X (AnalogOscillator, 18, 6) \
    X (Noise, 19, 4) \
    X (Feedback, 20, 2) \
    X (MouthFilter, 21, 6) \
    X (FuzzDistortion, 22, 4) \
    X (OverDrive, 23, 4) \
    X (ParamEq, 24, 8) \
    X (PhaserFilter, 25, 5) \
    X (Crusher, 26, 4) \
    X (RingMod, 27, 4) \
    X (ShelvingEq, 28, 6) \
    X (SingleFilter, 29, 3) \
    X (DualFilter, 30, 7) \
    X (Vca, 31, 1) \
    X (Sequencer, 32, 25) \
    X (WavetableLfo, 33, 12) \
    X (Phaser, 34, 9) \
    X (Reverb, 35, 9) \
    X (Echo, 37, 7) \
    X (DoubleEcho, 38, 8) \
    X (PingPongEcho, 39, 8) \
    X (Chorus, 40, 9) \
    X (SynthesizerModule, 41, 12) \
    X (StereoBypass, 43, 0) \
    X (MonoBypass, 44, 0) \
    X (GlobalConfigurationSaved, 45, 5) \
    X (GlobalConfigurationUnSaved, 46, 1) \
    X (Panner, 47, 3) \
    X (VPSOscillator, 48, 4) \
    X (BucketDelay, 49, 5) \
    X (TubeDistortion, 50, 6)
