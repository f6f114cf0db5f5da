// The default window icon: the first (16 x 16) image of icon.ico, turned at build time from
// bottom-up BGRA rows into top-down RGBA (see window_icon_from_ico.cmake).
#pragma once
#include <array>
#include <cstdint>

#include "deskview/app.hpp"

extern const std::array<std::uint8_t, 16 * 16 * 4> default_window_icon_rgba;

inline deskview::Icon default_window_icon() { return {16, 16, default_window_icon_rgba.data()}; }
