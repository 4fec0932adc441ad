#pragma once

// The pages reach the MIDI processor only through the editor interface; its
// message-thread list (note and mapping news) belongs to the processor's
// broadcaster side, which the interface does not expose.

#include "engine/MidiMessageProcessorInterface.h"
#include "framework/ZEKMessageBroadcaster.h"
#include "gui/framework/ZEKEditorInterface.h"

namespace editorpages
{
// The MIDI processor's broadcaster, null without an editor or processor.
inline ZEKMessageBroadcaster* midiBroadcaster (ZEKEditorInterface* editor)
{
    if (editor == nullptr)
        return nullptr;
    return dynamic_cast<ZEKMessageBroadcaster*> (editor->getMidiMessageProcessor());
}
} // namespace editorpages
