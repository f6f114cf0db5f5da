// The speech commands: native text-to-speech through the "spd-say" tool. Synchronous: they run
// on the main thread and wait for "which" and the tool's cancel.
#pragma once

namespace deskview {
class Invoke;
}

void tts_available(deskview::Invoke& call);
void tts_speak(deskview::Invoke& call);
void tts_stop(deskview::Invoke& call);
