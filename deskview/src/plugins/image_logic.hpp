// Images as the image group keeps them: RGBA pixels, 4 bytes a pixel, rows top to bottom.
// Decoding goes through GdkPixbuf (PNG, ICO, JPEG and whatever loaders are installed).
#pragma once
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

namespace deskview::detail {

struct Image {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba;
};

// Fails unless rgba holds exactly width * height * 4 bytes.
std::expected<Image, std::string> image_from_rgba(std::vector<std::uint8_t> rgba, std::uint64_t width,
                                                  std::uint64_t height);
std::expected<Image, std::string> image_from_bytes(const std::vector<std::uint8_t>& bytes);
std::expected<Image, std::string> image_from_path(const std::string& path);

}  // namespace deskview::detail
