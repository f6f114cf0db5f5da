#include "main/gate_commands.hpp"

#include "main/own_page.hpp"

void torvi_gate_open(deskview::Invoke& call) {
    if (!is_own_page(call)) return call.reject("gate: not the application's own page");
    if (auto shown = call.window().show(); !shown) return call.reject(shown.error());
    call.resolve(nullptr);
}

void torvi_gate_show(deskview::Invoke& call) {
    torvi_gate_open(call);
}

void torvi_app_ready(deskview::Invoke& call) {
    if (!is_own_page(call)) return call.reject("ready: not the application's own page");
    call.resolve(nullptr);
}
