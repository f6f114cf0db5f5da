// The menu group's plain logic: item kinds, predefined items, accelerators and the item descriptions
// that pages send as JSON, with their bounds and error texts. Nothing here touches GTK.
#pragma once
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "deskview/json.hpp"

namespace deskview::detail::menu_logic {

// The event an activated item sends to the page of its window; the payload is the item's id.
inline constexpr std::string_view menu_event = "deskview://menu";

// Bounds on what one page may describe.
inline constexpr std::size_t max_text_bytes = 1024;  // a text or an id
inline constexpr std::size_t max_items = 1000;       // items in one menu or submenu
inline constexpr int max_depth = 16;                 // submenus inside submenus in one description

enum class Kind { menu, submenu, normal, check, icon, predefined };
std::string_view kind_name(Kind kind);

enum class Predefined {
    separator, copy, cut, paste, select_all, undo, redo, minimize, maximize, fullscreen, close_window, quit, about,
};
std::optional<Predefined> predefined_from_name(std::string_view name);
// The English label a predefined item shows unless the page gives a text ("" for the separator).
std::string_view predefined_label(Predefined item);
// The shortcut a predefined item shows beside its label ("" when none); the webview answers those keys
// itself, so they are shown, not bound.
std::string_view predefined_shortcut(Predefined item);

inline constexpr unsigned mod_ctrl = 1, mod_shift = 2, mod_alt = 4, mod_super = 8;

struct Accelerator {
    unsigned modifiers = 0;  // mod_* bits
    std::string key;         // the key's X keysym name ("k", "F5", "Page_Up")
    friend bool operator==(const Accelerator&, const Accelerator&) = default;
};
// Modifiers (Ctrl, Shift, Alt, Super) and one key joined by "+", case-insensitive, as "Ctrl+Shift+K".
// A key other than F1 to F24 needs Ctrl, Alt or Super: bound alone, it would take the key from the page.
std::expected<Accelerator, std::string> parse_accelerator(std::string_view text);

struct IconSpec {
    std::optional<std::uint64_t> rid;  // an image of the image group
    std::vector<std::uint8_t> rgba;    // or pixels, width x height x 4 bytes
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// One item of a description: either an item that exists (rid set, nothing else used) or a new one.
struct ItemSpec {
    std::optional<std::uint64_t> rid;
    Kind kind = Kind::normal;
    std::optional<std::string> id;  // the framework picks one when absent
    std::string text;
    bool enabled = true;
    std::optional<Accelerator> accelerator;
    bool checked = false;
    std::optional<IconSpec> icon;
    Predefined predefined = Predefined::separator;
    std::vector<ItemSpec> items;  // of a menu or submenu
};

// A description: a number (the rid of an existing item) or an object {"kind"?, "id"?, "text"?,
// "enabled"?, "accelerator"?, "checked"?, "icon"?, "item"?, "items"?}; `kind` defaults to default_kind.
// A menu is never an item of another: top says whether kind "menu" is allowed here.
std::expected<ItemSpec, std::string> parse_item(const Json& value, Kind default_kind, bool top);
// An icon: a number (image rid) or {"rgba": bytes, "width", "height"}.
std::expected<IconSpec, std::string> parse_icon(const Json& value);
// A text or id within the bound.
std::expected<std::string, std::string> bounded_text(const Json& value, std::string_view what);

// The id the framework gives an item whose description has none.
std::string auto_id(std::uint64_t rid);

// The menu of create_default: File, Edit, View, Window and Help, in English.
ItemSpec default_menu();

// The error texts of wrong kinds, naming the item by its rid.
std::string no_such_item(std::uint64_t rid);
std::string lacks(std::uint64_t rid, std::string_view what);  // "menu: item N has no WHAT"
std::string not_a_menu(std::uint64_t rid);
std::string holds_no_items(std::uint64_t rid);

// Whether a command applies to an item of the kind.
bool has_text(Kind kind, Predefined predefined);
bool has_enabled(Kind kind, Predefined predefined);
inline bool has_accelerator(Kind kind) { return kind == Kind::normal || kind == Kind::check || kind == Kind::icon; }
inline bool has_items(Kind kind) { return kind == Kind::menu || kind == Kind::submenu; }

}  // namespace deskview::detail::menu_logic
