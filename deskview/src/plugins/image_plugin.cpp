// The "image" and "resources" groups: images live in the resource table under a number that the
// page holds until it closes it.
#include "image_logic.hpp"
#include "plugins.hpp"
#include "plugin_support.hpp"

namespace deskview::detail {
namespace {

// Tests the number as 64 bits before narrowing it: 256 gives nullopt instead of wrapping to 0, and
// so do -1 and 1.5.
std::expected<std::vector<std::uint8_t>, std::string> byte_list(const Invoke& call, std::string_view key) {
    return list_arg<std::uint8_t>(call, key, "bytes", [](const Json& item) -> std::optional<std::uint8_t> {
        if (!item.is_number_unsigned() || item.get<std::uint64_t>() > 255) return std::nullopt;
        return static_cast<std::uint8_t>(item.get<std::uint64_t>());
    });
}

// Hands back a shared owner, so the pixels stay alive while an answer is built from them. A rid
// that yields no Image ends in an error naming the number.
std::expected<std::shared_ptr<const Image>, std::string> find_image(const Invoke& call, const ResourceTable& table) {
    auto rid = call.arg_u64("rid");
    if (!rid) return std::unexpected(rid.error());
    if (auto image = table.get<Image>(*rid)) return image;
    return std::unexpected("image: no image with id " + std::to_string(*rid));
}

// The shared end of the three commands that make an image: the pixels move, without a copy, into a
// const Image, and what table.add returns is the answer's value.
void store(Invoke& call, ResourceTable& table, std::expected<Image, std::string> image) {
    answer(call, transform(std::move(image), [&](Image&& made) {
        return table.add(std::make_shared<const Image>(std::move(made)));
    }));
}

// Reads the three arguments before checking them; if several are bad, the error reported is that
// of rgba, then width, then height. Whether they fit together is left to image_from_rgba.
void new_image(Invoke& call, ResourceTable& table) {
    auto rgba = byte_list(call, "rgba");
    auto width = call.arg_u64("width");
    auto height = call.arg_u64("height");
    if (!rgba) return call.reject(rgba.error());
    if (!width) return call.reject(width.error());
    if (!height) return call.reject(height.error());
    store(call, table, image_from_rgba(std::move(*rgba), *width, *height));
}

void from_bytes(Invoke& call, ResourceTable& table) {
    auto bytes = byte_list(call, "bytes");
    if (!bytes) return call.reject(bytes.error());
    store(call, table, image_from_bytes(*bytes));
}

void from_path(Invoke& call, ResourceTable& table) {
    auto path = call.arg_string("path");
    if (!path) return call.reject(path.error());
    store(call, table, image_from_path(*path));
}

void rgba(Invoke& call, ResourceTable& table) {
    answer(call, transform(find_image(call, table), [](const auto& image) { return Json(image->rgba); }));
}

void size(Invoke& call, ResourceTable& table) {
    answer(call, transform(find_image(call, table), [](const auto& image) {
        return Json{{"width", image->width}, {"height", image->height}};
    }));
}

// Works on the number alone and does not ask for an Image, so it is not tied to one kind of
// resource.
void close(Invoke& call, ResourceTable& table) {
    auto rid = call.arg_u64("rid");
    if (!rid) return call.reject(rid.error());
    if (!table.close(*rid)) return call.reject("resources: no resource with id " + std::to_string(*rid));
    call.resolve(nullptr);
}

const TableCommands image_commands{
    {"new", new_image}, {"from_bytes", from_bytes}, {"from_path", from_path}, {"rgba", rgba}, {"size", size},
};
const TableCommands resources_commands{{"close", close}};

}  // namespace

// Both groups must get the same table: "close" has to find the rids that "new", "from_bytes" and
// "from_path" handed out.
void register_image_plugins(PluginRegistry& registry, const std::shared_ptr<ResourceTable>& table) {
    registry.add("image", with_table(image_commands, table));
    registry.add("resources", with_table(resources_commands, table));
}

}  // namespace deskview::detail
