// The own page asks for its window to be shown, or reports that it is ready.
#pragma once
#include "deskview/invoke.hpp"

void torvi_gate_open(deskview::Invoke& call);
void torvi_gate_show(deskview::Invoke& call);
void torvi_app_ready(deskview::Invoke& call);
