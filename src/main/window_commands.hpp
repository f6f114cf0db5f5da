// torvi_window_ctl: the panel page resizes, closes, fronts, frames, maximizes or fills the screen
// with its own window.
#pragma once

namespace deskview {
class Invoke;
}

void torvi_window_ctl(deskview::Invoke& call);
