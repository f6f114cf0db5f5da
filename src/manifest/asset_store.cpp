#include "manifest/asset_store.hpp"

EMBEDDED_BUNDLE(placeholder_pages)

AssetStore::AssetStore() : AssetStore(embedded::placeholder_pages) {}

AssetStore::AssetStore(const embedded::Bundle& pages) {
    for (const embedded::File& file : pages.all())
        if (file.data) pages_.emplace("/" + std::string(file.path), std::span(file.data, file.size));
}

std::optional<std::vector<std::uint8_t>> AssetStore::get_asset(std::string_view path) const {
    const auto it = pages_.find(path);
    if (it == pages_.end()) return std::nullopt;
    return std::vector<std::uint8_t>(it->second.begin(), it->second.end());
}

std::vector<std::pair<std::string, std::span<const std::uint8_t>>> AssetStore::list_assets() const {
    return {pages_.begin(), pages_.end()};
}

std::vector<std::string> AssetStore::script_hashes(std::string_view path) const {
    std::vector<std::string> hashes;
    if (const auto it = page_script_hashes_.find(path); it != page_script_hashes_.end()) hashes = it->second;
    hashes.insert(hashes.end(), global_script_hashes_.begin(), global_script_hashes_.end());
    return hashes;
}
