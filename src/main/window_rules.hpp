// The rules of the window commands as plain functions: operation names, size clamps, the
// secondary window's label, title and initialization script.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "deskview/window.hpp"

enum class WindowOp { size, close, front, framed, frameless, maximize, fullscreen };

// The operation named exactly (case matters, no trimming), or nothing.
std::optional<WindowOp> window_op(std::string_view name);

// The larger of lo and value, then the smaller of that and hi.
double bring_into(double value, double lo, double hi);

// The "size" operation's content size: 1280 x 800 when not given, within 320..7680 x 240..4320.
deskview::LogicalSize resize_size(std::optional<double> width, std::optional<double> height);

// A secondary window's content size at creation: the same defaults, within 480..7680 x 360..4320.
deskview::LogicalSize new_window_size(std::optional<double> width, std::optional<double> height);

// The given label with only ASCII letters, digits, "-" and "_" kept, at most 48 of them;
// "torvi-game" when none is given, it is empty, or nothing is kept.
std::string secondary_window_label(const std::optional<std::string>& label);

// The given title (the empty one included), else the platform's name in Persian.
std::string default_window_title(const std::optional<std::string>& title);

// The secondary window's initialization script: the panel's address, then the page scripts.
std::string secondary_window_script(std::string_view panel_address_text, std::string_view page_scripts);
