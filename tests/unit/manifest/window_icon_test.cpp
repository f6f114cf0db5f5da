#include <gtest/gtest.h>

#include <cstdint>

#include "embedded.hpp"
#include "manifest/window_icon.hpp"

EMBEDDED_BUNDLE(desktop_icons)

namespace {

std::uint32_t le(const std::uint8_t* p, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | p[i];
    return v;
}

}  // namespace

// The window icon's first pixel is the first pixel of the last stored row of icon.ico's first
// bitmap, its last pixel the last of the first stored row, each with blue and red swapped.
TEST(WindowIcon, IsTheFirstIcoImageTurnedTopDownRgba) {
    const embedded::File* ico = embedded::desktop_icons.find("icon.ico");
    ASSERT_NE(ico, nullptr);
    const std::uint8_t* bytes = ico->data;
    ASSERT_EQ(le(bytes + 4, 2), 7u);
    ASSERT_EQ(bytes[6], 16);
    const std::uint8_t* bitmap = bytes + le(bytes + 18, 4);
    ASSERT_EQ(le(bitmap + 8, 4), 32u);  // height doubled: colour and mask
    const std::uint8_t* stored = bitmap + le(bitmap, 4);
    const std::uint8_t* last_row_first = stored + 15 * 16 * 4;
    const std::uint8_t* first_row_last = stored + 15 * 4;

    const deskview::Icon icon = default_window_icon();
    ASSERT_EQ(icon.width, 16u);
    ASSERT_EQ(icon.height, 16u);
    const std::uint8_t* first = icon.rgba;
    const std::uint8_t* last = icon.rgba + 255 * 4;
    const std::uint8_t want_first[] = {last_row_first[2], last_row_first[1], last_row_first[0], last_row_first[3]};
    const std::uint8_t want_last[] = {first_row_last[2], first_row_last[1], first_row_last[0], first_row_last[3]};
    EXPECT_EQ(std::vector(first, first + 4), std::vector(std::begin(want_first), std::end(want_first)));
    EXPECT_EQ(std::vector(last, last + 4), std::vector(std::begin(want_last), std::end(want_last)));
    // The artwork's corners differ and are not grey, so a missing flip or swap shows above.
    EXPECT_NE(std::vector(first, first + 4), std::vector(last, last + 4));
    EXPECT_NE(first[0], first[2]);
}
