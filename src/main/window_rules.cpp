#include "main/window_rules.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "main/script_quote.hpp"

namespace {

constexpr std::array<std::pair<std::string_view, WindowOp>, 7> ops{{
    {"size", WindowOp::size},
    {"close", WindowOp::close},
    {"front", WindowOp::front},
    {"framed", WindowOp::framed},
    {"frameless", WindowOp::frameless},
    {"maximize", WindowOp::maximize},
    {"fullscreen", WindowOp::fullscreen},
}};

constexpr std::string_view default_label = "torvi-game";
constexpr std::size_t max_label_chars = 48;

bool label_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

}  // namespace

std::optional<WindowOp> window_op(std::string_view name) {
    for (const auto& [text, op] : ops)
        if (name == text) return op;
    return std::nullopt;
}

double bring_into(double value, double lo, double hi) { return std::min(std::max(lo, value), hi); }

deskview::LogicalSize resize_size(std::optional<double> width, std::optional<double> height) {
    return {bring_into(width.value_or(1280), 320, 7680), bring_into(height.value_or(800), 240, 4320)};
}

deskview::LogicalSize new_window_size(std::optional<double> width, std::optional<double> height) {
    return {bring_into(width.value_or(1280), 480, 7680), bring_into(height.value_or(800), 360, 4320)};
}

std::string secondary_window_label(const std::optional<std::string>& label) {
    if (label && label->empty()) return std::string(default_label);
    // The bytes of a non-ASCII character are never label characters, so dropping them one by one
    // drops the whole character, uncounted.
    std::string taken;
    for (const char c : label ? std::string_view(*label) : default_label) {
        if (taken.size() == max_label_chars) break;
        if (label_char(c)) taken.push_back(c);
    }
    return taken.empty() ? std::string(default_label) : taken;
}

std::string default_window_title(const std::optional<std::string>& title) {
    return title ? *title : std::string("توروی");
}

std::string secondary_window_script(std::string_view panel_address_text, std::string_view page_scripts) {
    std::string script = "window.__TR_PANEL_URL=" + quote_script_value(panel_address_text) + ";\n";
    script.append(page_scripts);
    return script;
}
