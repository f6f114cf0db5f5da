// Whether a call comes from the application's own page: the main window on an https address of
// the panel's host.
#pragma once
#include <optional>
#include <string_view>

#include "deskview/url.hpp"
#include "deskview/window.hpp"

// Whether the address is https on the host of the panel's address (any port or path).
bool on_panel_host(const deskview::url::Url& address, const deskview::url::Url& panel);

bool is_own_page(const deskview::Window& window);

// The same test on what the window reports; a current address of nothing means it could not be read.
bool is_own_page(std::string_view label, std::optional<std::string_view> current_address);
