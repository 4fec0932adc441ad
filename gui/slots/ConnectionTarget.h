#pragma once

// A drop zone: the 12 x 12 ring under a control that stands for one
// connection slot (0..2) of one modulation input of one engine module. It
// shows the connection the synthesizer's list holds for that key (colour of
// the requested source, amount as an arc), previews a dragged connection
// with real engine calls while the drag rests on it, restores what it held
// when the drag leaves, and opens the amount pop-up on a press.
//
// It keeps no copy of the connection list: its state follows the
// synthesizer's reports, which arrive inside addConnection and
// removeConnection, so after either call returns the zone is current.
// Message thread only.

#include "framework/ZEKGUIConnectionListener.h"
#include "gui/framework/ZEKComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

class ConnectionAmountPopup;
class ModuleIdentifierBase;
class OrvaneSynthesizer;
class ZEKEditorInterface;
struct ConnectionRecord;

class ConnectionTarget : public juce::Component,
                         public juce::DragAndDropTarget,
                         public ZEKGUIConnectionListener,
                         public ZEKComponent
{
public:
    ConnectionTarget (ZEKEditorInterface* owner, ModuleIdentifierBase* destinationModule, int inputIndex,
                      int connectionSlot);
    ~ConnectionTarget() override;

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    void findConnection() override;
    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragEnter (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;
    void hideAmountPopup() override;
    void connectionAdded (const ConnectionRecord* added, bool showPopup) override;
    void connectionRemoved (int moduleId, int input, int slot) override;
    void setDropHighlight (bool on) override;

    // 0 level with the handle, 1 above, 2 centred, 3 below; others are ignored.
    void setPopupSide (int side);

    // Opens the amount pop-up and returns once it has closed (modal loop).
    void showAmountSlider();

    // The drag container calls this when a drag carrying this zone's
    // connection ended while the button that started it was still held
    // (Escape, or any cancel): every exit has run, so the connection exists
    // nowhere; it comes back here with its amount.
    void restoreAfterCancelledDrag();

    // Whether a record has this zone's key.
    bool matches (const ConnectionRecord& r) const noexcept;

    // Amounts are drawn and edited within -1..+1; NaN counts as 0.
    static float limitAmount (float value) noexcept;

    ZEKEditorInterface* const owner;
    ModuleIdentifierBase* const destinationModule;
    bool connected = false;
    juce::Colour colour { 0xFF000000u };
    bool dragOver = false;
    ConnectionAmountPopup* amountPopup = nullptr;   // owned
    ConnectionRecord* record = nullptr;             // the list's element; valid while connected
    float amount = 0.0f;
    ModuleIdentifierBase* dragSource = nullptr;
    int dragSourcePin = 0;
    bool saved = false;
    ModuleIdentifierBase* savedSource = nullptr;
    int savedSourcePin = 0;
    float savedAmount = 0.0f;
    bool previewAdded = false;
    bool valuePopupEnabled = false;
    juce::Component* valuePopupParent = nullptr;
    const int inputIndex;
    const int connectionSlot;
    bool dropHighlight = false;
    int popupSide = 0;
    bool dragLocked = false;

    // A drag of the own connection started and its button is not yet released.
    bool ownDragHeld = false;

private:
    OrvaneSynthesizer* synthesizer() const;
    ConnectionRecord* writableRecord (const ConnectionRecord* added) const;
    void takeRecord (ConnectionRecord* found);
    void takeOutHeldConnection();
    void addHere (ModuleIdentifierBase* source, int sourcePin, float value);
    void callAllZones (void (ZEKGUIConnectionListener::*call) (bool), bool on);
    void hideAllAmountPopups();

    JUCE_DECLARE_WEAK_REFERENCEABLE (ConnectionTarget)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConnectionTarget)
};
