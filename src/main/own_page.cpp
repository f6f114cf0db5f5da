#include "main/own_page.hpp"

#include "deskview/url.hpp"
#include "main/start_address.hpp"

bool on_panel_host(const deskview::url::Url& address, const deskview::url::Url& panel) {
    return address.scheme == "https" && address.host && address.host == panel.host;
}

bool is_own_page(std::string_view label, std::optional<std::string_view> current_address) {
    const auto panel = deskview::url::parse(panel_address());
    if (!panel || !current_address) return false;
    const auto here = deskview::url::parse(*current_address);
    return here && on_panel_host(*here, *panel) && label == "main";
}

bool is_own_page(const deskview::Invoke& call) {
    return is_own_page(call.window().label(), std::optional<std::string_view>(call.caller_address()));
}
