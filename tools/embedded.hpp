// Files embedded into the program at build time (see tools/embed.cpp and cmake/embed.cmake).
#pragma once
#include <cstddef>
#include <span>
#include <string_view>

namespace embedded {

struct File {
    const char* path;           // relative to the bundle's base folder, forward slashes
    const unsigned char* data;  // followed by one NUL byte that size does not count
    std::size_t size;
    std::string_view text() const { return {reinterpret_cast<const char*>(data), size}; }
};

struct Bundle {
    const File* files;
    std::size_t count;
    std::span<const File> all() const { return {files, count}; }
    // Exact, case-sensitive lookup by relative path.
    const File* find(std::string_view path) const {
        for (const File& f : all())
            if (path == f.path) return &f;
        return nullptr;
    }
};

}  // namespace embedded

// Declares a bundle made by torvi_embed(... SYMBOL name ...).
#define EMBEDDED_BUNDLE(name) \
    namespace embedded {      \
    extern const Bundle name; \
    }
