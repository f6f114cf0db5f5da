// The self-update commands: the page names the installer, hands it over in Base64 pieces and asks
// for it to be started; every page hears the progress.
#pragma once
#include <expected>
#include <string>

#include "main/update_progress.hpp"

namespace deskview {
class App;
class Invoke;
}  // namespace deskview

void torvi_update_begin(deskview::Invoke& call);
void torvi_update_chunk(deskview::Invoke& call);
void torvi_update_install(deskview::Invoke& call);

// Emits "torvi://update-progress" to every webview, then to the listeners inside the process.
std::expected<void, std::string> emit_update_progress(deskview::App& app, const UpdateProgress& progress);
