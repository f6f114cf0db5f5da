/*
 * Turns raw pixels, encoded bytes or a file into an Image whose rows are packed without gaps, or
 * into an error text that starts with "image: ". Bytes and files are decoded by GdkPixbuf and meet
 * in from_pixbuf, which brings them to one pixel format; raw pixels bypass it and have just their
 * length checked. Nothing is kept between calls.
 */
#include "image_logic.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <memory>

namespace deskview::detail {
namespace {

struct Unref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <class T>
using Owned = std::unique_ptr<T, Unref>;

// Frees the error once its text is copied, so the caller's pointer must not be used again.
std::string take_message(GError* error, const std::string& fallback) {
    std::string text = error && error->message ? error->message : fallback;
    if (error) g_error_free(error);
    return text;
}

// Borrows source: gdk_pixbuf_add_alpha returns a new pixbuf, and that copy is the one released
// here.
std::expected<Image, std::string> from_pixbuf(GdkPixbuf* source) {
    // Every decoded image becomes 8-bit RGBA; one without alpha gets an opaque one.
    Owned<GdkPixbuf> pixbuf(gdk_pixbuf_add_alpha(source, FALSE, 0, 0, 0));
    if (!pixbuf || gdk_pixbuf_get_bits_per_sample(pixbuf.get()) != 8)
        return std::unexpected(std::string("image: unsupported pixel format"));
    Image image;
    image.width = static_cast<std::uint32_t>(gdk_pixbuf_get_width(pixbuf.get()));
    image.height = static_cast<std::uint32_t>(gdk_pixbuf_get_height(pixbuf.get()));
    const auto stride = static_cast<std::size_t>(gdk_pixbuf_get_rowstride(pixbuf.get()));
    const guint8* pixels = gdk_pixbuf_read_pixels(pixbuf.get());
    const std::size_t row = std::size_t{image.width} * 4;
    image.rgba.reserve(row * image.height);
    // Rows may be padded, so they are located by stride while width * 4 bytes are copied from
    // each.
    for (std::uint32_t y = 0; y < image.height; ++y)
        image.rgba.insert(image.rgba.end(), pixels + y * stride, pixels + y * stride + row);
    return image;
}

}  // namespace

std::expected<Image, std::string> image_from_rgba(std::vector<std::uint8_t> rgba, std::uint64_t width,
                                                  std::uint64_t height) {
    // The division rules out an overflowing product before width * height * 4 is computed, and
    // testing width first avoids dividing by zero. 2 x 3 pixels need 24 bytes.
    if (width > UINT32_MAX || height > UINT32_MAX || (width && height > SIZE_MAX / 4 / width) ||
        rgba.size() != width * height * 4)
        return std::unexpected("image: " + std::to_string(rgba.size()) + " bytes do not make " +
                               std::to_string(width) + " x " + std::to_string(height) + " RGBA pixels");
    return Image{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), std::move(rgba)};
}

std::expected<Image, std::string> image_from_bytes(const std::vector<std::uint8_t>& bytes) {
    if (bytes.empty()) return std::unexpected(std::string("image: no bytes"));
    Owned<GdkPixbufLoader> loader(gdk_pixbuf_loader_new());
    // After a failed write, close gets no error slot, so the write's message is the one reported.
    GError* write_error = nullptr;
    GError* close_error = nullptr;
    bool written = gdk_pixbuf_loader_write(loader.get(), bytes.data(), bytes.size(), &write_error);
    // A loader is always closed before it goes, also after a failed write.
    bool closed = gdk_pixbuf_loader_close(loader.get(), written ? &close_error : nullptr);
    if (!written) return std::unexpected("image: " + take_message(write_error, "not an image"));
    if (!closed) return std::unexpected("image: " + take_message(close_error, "not an image"));
    // The loader owns this pixbuf, so it is not wrapped in Owned; from_pixbuf copies it before the
    // loader goes.
    GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get());
    if (!pixbuf) return std::unexpected(std::string("image: not an image"));
    return from_pixbuf(pixbuf);
}

std::expected<Image, std::string> image_from_path(const std::string& path) {
    GError* error = nullptr;
    Owned<GdkPixbuf> pixbuf(gdk_pixbuf_new_from_file(path.c_str(), &error));
    if (!pixbuf) return std::unexpected("image: " + take_message(error, "cannot read " + path));
    return from_pixbuf(pixbuf.get());
}

}  // namespace deskview::detail
