// Whether a call comes from the application's own page: the main window's top document on an https
// address of the panel's host.
#pragma once
#include <optional>
#include <string_view>

#include "deskview/invoke.hpp"
#include "deskview/url.hpp"

// Whether the address is https on the host of the panel's address (any port or path).
bool on_panel_host(const deskview::url::Url& address, const deskview::url::Url& panel);

// Judged by the document that made the call (its address as the engine reported it with the call),
// never by the window's current address.
bool is_own_page(const deskview::Invoke& call);

// The same test on a label and a document address; an address of nothing means it could not be read.
bool is_own_page(std::string_view label, std::optional<std::string_view> current_address);
