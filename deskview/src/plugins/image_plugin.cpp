// The "image" and "resources" groups: images live in the resource table under a number that the
// page holds until it closes it.
#include "image_logic.hpp"
#include "plugin_support.hpp"
#include "resource_table.hpp"

namespace deskview::detail {
namespace {

std::expected<std::vector<std::uint8_t>, std::string> byte_list(const Invoke& call, std::string_view key) {
    auto value = call.arg_json(key);
    if (!value) return std::unexpected(value.error());
    std::vector<std::uint8_t> out;
    if (value->is_array()) {
        out.reserve(value->size());
        for (const auto& item : *value) {
            if (!item.is_number_unsigned() || item.get<std::uint64_t>() > 255) break;
            out.push_back(static_cast<std::uint8_t>(item.get<std::uint64_t>()));
        }
        if (out.size() == value->size()) return out;
    }
    return std::unexpected("command " + call.command() + ": argument " + std::string(key) +
                           " must be a list of bytes");
}

std::expected<std::shared_ptr<const Image>, std::string> find_image(const Invoke& call, const ResourceTable& table) {
    auto rid = call.arg_u64("rid");
    if (!rid) return std::unexpected(rid.error());
    if (auto image = table.get<Image>(*rid)) return image;
    return std::unexpected("image: no image with id " + std::to_string(*rid));
}

void store(Invoke& call, ResourceTable& table, std::expected<Image, std::string> image) {
    answer(call, transform(std::move(image), [&](Image&& made) {
        return table.add(std::make_shared<const Image>(std::move(made)));
    }));
}

}  // namespace

void register_image_plugins(PluginRegistry& registry) {
    auto table = std::make_shared<ResourceTable>();

    registry.add("image", [table](std::string_view command, Invoke& call) {
        if (command == "new") {
            auto rgba = byte_list(call, "rgba");
            auto width = call.arg_u64("width");
            auto height = call.arg_u64("height");
            if (!rgba) return call.reject(rgba.error()), true;
            if (!width) return call.reject(width.error()), true;
            if (!height) return call.reject(height.error()), true;
            store(call, *table, image_from_rgba(std::move(*rgba), *width, *height));
        } else if (command == "from_bytes") {
            auto bytes = byte_list(call, "bytes");
            if (!bytes) return call.reject(bytes.error()), true;
            store(call, *table, image_from_bytes(*bytes));
        } else if (command == "from_path") {
            auto path = call.arg_string("path");
            if (!path) return call.reject(path.error()), true;
            store(call, *table, image_from_path(*path));
        } else if (command == "rgba") {
            answer(call, transform(find_image(call, *table), [](const auto& image) {
                return Json(image->rgba);
            }));
        } else if (command == "size") {
            answer(call, transform(find_image(call, *table), [](const auto& image) {
                return Json{{"width", image->width}, {"height", image->height}};
            }));
        } else {
            return false;
        }
        return true;
    });

    registry.add("resources", [table](std::string_view command, Invoke& call) {
        if (command != "close") return false;
        auto rid = call.arg_u64("rid");
        if (!rid) return call.reject(rid.error()), true;
        if (!table->close(*rid)) return call.reject("resources: no resource with id " + std::to_string(*rid)), true;
        call.resolve(nullptr);
        return true;
    });
}

}  // namespace deskview::detail
