// torvi_open_window: a secondary window on an https address of the panel's host, or the existing
// window of the requested label brought to the front.
#pragma once

namespace deskview {
class Invoke;
}

void torvi_open_window(deskview::Invoke& call);
