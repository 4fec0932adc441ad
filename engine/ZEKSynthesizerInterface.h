/*
 * Declares, as pure virtual methods only, the requests other objects can make of the voice
 * manager: parameter reads and writes, module connections, voice and unison settings, sound
 * selection, metering, note events and rendering. Callers hold a pointer of this type, so each
 * call is dispatched to whichever class implements it. No state or behaviour lives here.
 */
#pragma once

#include "framework/ConnectionRecord.h"

#include <cstdint>

class ModuleIdentifierBase;
class SynthesizerSoundBase;
class VoiceBase;
struct ParameterInfo;

// What other objects may ask of the voice manager. Operations return a long
// status, 0 unless stated.
class ZEKSynthesizerInterface
{
public:
    // Both the normalised and the plain form of the value are passed in one call.
    virtual long setParameter (int moduleId, int indexInModule, int programType, float normalised, float plain) = 0;
    virtual float getParameterValue (const ParameterInfo& info) = 0;
    virtual float getParameterNormalised (const ParameterInfo& info) = 0;

    // The returned record identifies the new connection, and disconnect and setConnectionAmount
    // take it back to act on that same connection.
    virtual ConnectionRecord connect (ModuleIdentifierBase* source, int sourceOutput,
                                      ModuleIdentifierBase* destination, int destinationInput) = 0;
    virtual long disconnect (const ConnectionRecord& record) = 0;
    virtual long setConnectionAmount (const ConnectionRecord& record, float amount) = 0;

    virtual ModuleIdentifierBase* getModuleIdentifier (int moduleId) = 0;
    virtual float getVoiceStartOrder (int voice) = 0;
    virtual int getPolyphony() = 0;
    virtual long setNumUnisonVoices (int count) = 0;
    virtual int getNumUnisonVoices() = 0;
    virtual long setGlobalDetune (float detune) = 0;
    virtual float getGlobalDetune() = 0;
    virtual long setSampleRate (double rate) = 0;
    virtual long setCurrentSoundIndex (int index) = 0;
    virtual int getCurrentSoundIndex() = 0;
    virtual SynthesizerSoundBase* getCurrentSound() = 0;
    // The meter values come back through the two pointers, while the return value carries only the
    // status.
    virtual long getLevelMeters (float* left, float* right) = 0;
    virtual float getPublishedValue (int index, int kind) = 0;
    virtual long setModuleActive (ModuleIdentifierBase* identifier, int state) = 0;
    // The module's state is written through out, and the return value is the status.
    virtual long getModuleActive (ModuleIdentifierBase* identifier, int* out) = 0;
    virtual long setUsePresetTempo (bool shouldUsePresetTempo) = 0;

    // Being virtual, deleting through a pointer to this interface runs the implementing class's
    // destructor too.
    virtual ~ZEKSynthesizerInterface() = default;

    virtual long initialise() = 0;
    virtual long connectOutput (ModuleIdentifierBase* identifier, int output, int index) = 0;
    virtual long prepareVoices() = 0;
    virtual long setModelConfig (SynthesizerSoundBase* sound) = 0;
    virtual long addVoice (VoiceBase* voice) = 0;
    virtual long resetArpeggiator() = 0;
    virtual long noteOn (int channel, int note, float velocity) = 0;
    virtual long noteOff (int channel, int note, bool allowTailOff) = 0;
    virtual long allNotesOff (int channel, bool allowTailOff) = 0;
    virtual long pitchWheel (int channel, int value14) = 0;
    virtual long render (float** outputs, int numSamples) = 0;
    virtual long clearMonoNoteStack() = 0;
    virtual long setMasterTune (float ratio) = 0;
    virtual long setTimelineSync (bool shouldSync) = 0;
    virtual long fadeOutput() = 0;
    virtual VoiceBase* findVoice (SynthesizerSoundBase* sound, bool stealAllowed, int note) = 0;
};
