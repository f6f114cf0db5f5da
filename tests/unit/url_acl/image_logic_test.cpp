#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "plugins/image_logic.hpp"

namespace {

using namespace deskview::detail;

// A 2 x 1 PNG, with or without alpha, made by GdkPixbuf itself.
std::vector<std::uint8_t> png(bool alpha) {
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, alpha, 8, 2, 1);
    guint8* p = gdk_pixbuf_get_pixels(pixbuf);
    const guint8 pixels[] = {10, 20, 30, 40, 50, 60, 70, 80};
    const int channels = alpha ? 4 : 3;
    for (int i = 0; i < 2; ++i)
        for (int c = 0; c < channels; ++c) p[i * channels + c] = pixels[i * 4 + c];
    gchar* buffer = nullptr;
    gsize size = 0;
    EXPECT_TRUE(gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "png", nullptr, nullptr));
    std::vector<std::uint8_t> out(buffer, buffer + size);
    g_free(buffer);
    g_object_unref(pixbuf);
    return out;
}

TEST(ImageLogic, DecodesToRgba) {
    auto with_alpha = image_from_bytes(png(true));
    ASSERT_TRUE(with_alpha) << with_alpha.error();
    EXPECT_EQ(with_alpha->width, 2u);
    EXPECT_EQ(with_alpha->height, 1u);
    EXPECT_EQ(with_alpha->rgba, (std::vector<std::uint8_t>{10, 20, 30, 40, 50, 60, 70, 80}));

    auto opaque = image_from_bytes(png(false));
    ASSERT_TRUE(opaque) << opaque.error();
    EXPECT_EQ(opaque->rgba, (std::vector<std::uint8_t>{10, 20, 30, 255, 50, 60, 70, 255}));

    auto dir = std::filesystem::temp_directory_path() / ("image_logic_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    auto bytes = png(true);
    std::ofstream(dir / "a.png", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    auto from_file = image_from_path((dir / "a.png").string());
    ASSERT_TRUE(from_file) << from_file.error();
    EXPECT_EQ(from_file->rgba, with_alpha->rgba);
    EXPECT_FALSE(image_from_path((dir / "missing.png").string()));
    std::filesystem::remove_all(dir);
}

TEST(ImageLogic, Refusals) {
    EXPECT_FALSE(image_from_bytes({}));
    EXPECT_FALSE(image_from_bytes({'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'}));
    auto cut = png(true);
    cut.resize(cut.size() / 2);
    EXPECT_FALSE(image_from_bytes(cut));

    EXPECT_TRUE(image_from_rgba(std::vector<std::uint8_t>(2 * 3 * 4), 2, 3));
    EXPECT_TRUE(image_from_rgba({}, 0, 0));
    EXPECT_FALSE(image_from_rgba(std::vector<std::uint8_t>(2 * 3 * 4 - 1), 2, 3));
    EXPECT_FALSE(image_from_rgba(std::vector<std::uint8_t>(8), 1ull << 32, 0));
    EXPECT_FALSE(image_from_rgba(std::vector<std::uint8_t>(0), 1ull << 62, 1ull << 62));
}

}  // namespace
