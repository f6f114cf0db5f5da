// The "path" group: path_logic on the arguments, the base directories from the XDG folders.
#include <glib.h>

#include <filesystem>
#include <memory>

#include "path_logic.hpp"
#include "plugin_support.hpp"

namespace deskview::detail {
namespace {

namespace logic = path_logic;

std::expected<std::vector<std::string>, std::string> string_list(const Invoke& call, std::string_view key) {
    return list_arg<std::string>(call, key, "strings", [](const Json& item) -> std::optional<std::string> {
        if (!item.is_string()) return std::nullopt;
        return item.get<std::string>();
    });
}

std::optional<std::string> optional_text(const char* text) {
    return text ? std::optional<std::string>(text) : std::nullopt;
}

logic::Folders folders(const Invoke& call) {
    logic::Folders f;
    f.home = g_get_home_dir();
    f.data = g_get_user_data_dir();
    f.config = g_get_user_config_dir();
    f.cache = g_get_user_cache_dir();
    f.runtime = optional_text(g_getenv("XDG_RUNTIME_DIR"));
    f.bin = optional_text(g_getenv("XDG_BIN_HOME"));
    f.temp = g_get_tmp_dir();
    std::error_code error;
    f.executable_dir = std::filesystem::read_symlink("/proc/self/exe", error).parent_path().string();
    f.identifier = call.app().config().identifier;
    f.music = optional_text(g_get_user_special_dir(G_USER_DIRECTORY_MUSIC));
    f.documents = optional_text(g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS));
    f.downloads = optional_text(g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD));
    f.pictures = optional_text(g_get_user_special_dir(G_USER_DIRECTORY_PICTURES));
    f.public_share = optional_text(g_get_user_special_dir(G_USER_DIRECTORY_PUBLIC_SHARE));
    f.videos = optional_text(g_get_user_special_dir(G_USER_DIRECTORY_VIDEOS));
    f.desktop = optional_text(g_get_user_special_dir(G_USER_DIRECTORY_DESKTOP));
    f.templates = optional_text(g_get_user_special_dir(G_USER_DIRECTORY_TEMPLATES));
    return f;
}

std::string current_dir() {
    std::unique_ptr<gchar, decltype(&g_free)> dir(g_get_current_dir(), &g_free);
    return dir.get();
}

void basename(Invoke& call) {
    auto path = call.arg_string("path");
    auto ext = call.arg_opt_string("ext");
    if (!path) return call.reject(path.error());
    if (!ext) return call.reject(ext.error());
    answer(call, logic::basename(*path, *ext));
}

void dirname(Invoke& call) {
    auto path = call.arg_string("path");
    if (!path) return call.reject(path.error());
    answer(call, logic::dirname(*path));
}

void extname(Invoke& call) {
    auto path = call.arg_string("path");
    if (!path) return call.reject(path.error());
    answer(call, logic::extname(*path));
}

void is_absolute(Invoke& call) {
    answer(call, transform(call.arg_string("path"), [](const std::string& p) { return logic::is_absolute(p); }));
}

void normalize(Invoke& call) {
    answer(call, transform(call.arg_string("path"), [](const std::string& p) { return logic::normalize(p); }));
}

void join(Invoke& call) {
    answer(call, transform(string_list(call, "paths"), [](const auto& parts) { return logic::join(parts); }));
}

void resolve(Invoke& call) {
    answer(call, transform(string_list(call, "paths"), [](const auto& parts) {
        return logic::resolve(parts, current_dir());
    }));
}

void resolve_directory(Invoke& call) {
    auto kind = call.arg_u64("directory");
    auto path = call.arg_opt_string("path");
    if (!kind) return call.reject(kind.error());
    if (!path) return call.reject(path.error());
    auto base = logic::base_directory(*kind, folders(call));
    if (base && *path && !(*path)->empty()) base = logic::join({*base, **path});
    answer(call, std::move(base));
}

const CommandTable commands{
    {"basename", basename},   {"dirname", dirname},     {"extname", extname},
    {"is_absolute", is_absolute}, {"join", join},       {"normalize", normalize},
    {"resolve", resolve},     {"resolve_directory", resolve_directory},
};

}  // namespace

void register_path_plugin(PluginRegistry& registry) { registry.add("path", table_handler(commands)); }

}  // namespace deskview::detail
