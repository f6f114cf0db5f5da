// The read-only store of local pages that the framework serves under its local origin. Built from
// the pages compiled into the program; nothing is read from disk at run time.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "embedded.hpp"

class AssetStore {
public:
    // The placeholder pages of the build.
    AssetStore();
    // Every file of the bundle, under "/" + its relative path.
    explicit AssetStore(const embedded::Bundle& pages);

    void prepare() const {}
    // The page's bytes for an exact, case-sensitive asset path ("/index.html"), or nothing.
    std::optional<std::vector<std::uint8_t>> get_asset(std::string_view path) const;
    // Every (path, stored bytes) pair.
    std::vector<std::pair<std::string, std::span<const std::uint8_t>>> list_assets() const;
    // Script hashes for a content security policy: the page's own, then the global ones.
    std::vector<std::string> script_hashes(std::string_view path) const;

private:
    std::map<std::string, std::span<const std::uint8_t>, std::less<>> pages_;
    std::vector<std::string> global_script_hashes_;
    std::map<std::string, std::vector<std::string>, std::less<>> page_script_hashes_;
};
