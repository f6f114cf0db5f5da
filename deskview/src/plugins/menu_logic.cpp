/*
 * Checks the JSON that describes menus and turns it into ItemSpec trees, stopping at the first
 * error with a text that starts with "menu: ". parse_item enters a mutual recursion: parse_item_at
 * reads one description and hands its children to parse_items, which calls it back one level
 * deeper. Accelerators, icons and texts have parsers of their own that this walk uses. Constant
 * tables supply the names, labels and shortcuts, also for the built-in default menu.
 */
#include "menu_logic.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace deskview::detail::menu_logic {

namespace {

struct PredefinedInfo {
    Predefined item;
    std::string_view name;
    std::string_view label;
    std::string_view shortcut;
};

// Rows must stay in the order of the Predefined enum, because info() uses the enum value as the
// index: copy is 1 and finds the second row. A new item needs its row at the matching place and a
// larger array size.
constexpr std::array<PredefinedInfo, 13> predefined_items{{
    {Predefined::separator, "separator", "", ""},
    {Predefined::copy, "copy", "Copy", "Ctrl+C"},
    {Predefined::cut, "cut", "Cut", "Ctrl+X"},
    {Predefined::paste, "paste", "Paste", "Ctrl+V"},
    {Predefined::select_all, "select_all", "Select All", "Ctrl+A"},
    {Predefined::undo, "undo", "Undo", "Ctrl+Z"},
    {Predefined::redo, "redo", "Redo", "Ctrl+Shift+Z"},
    {Predefined::minimize, "minimize", "Minimize", ""},
    {Predefined::maximize, "maximize", "Maximize", ""},
    {Predefined::fullscreen, "fullscreen", "Fullscreen", ""},
    {Predefined::close_window, "close_window", "Close Window", ""},
    {Predefined::quit, "quit", "Quit", ""},
    {Predefined::about, "about", "About", ""},
}};

const PredefinedInfo& info(Predefined item) { return predefined_items[static_cast<std::size_t>(item)]; }

// Indexed by enum value in kind_name, so the order must match Kind.
constexpr std::array<std::pair<Kind, std::string_view>, 6> kind_names{{
    {Kind::menu, "menu"},
    {Kind::submenu, "submenu"},
    {Kind::normal, "normal"},
    {Kind::check, "check"},
    {Kind::icon, "icon"},
    {Kind::predefined, "predefined"},
}};

// The unsigned char parameter matters: std::tolower is undefined for negative values, which bytes
// above 127 can be as plain char.
std::string lower(std::string_view text) {
    std::string out(text);
    std::ranges::transform(out, out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

// Strips spaces but not tabs, so "Ctrl + K" parses like "Ctrl+K".
std::string_view trim(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

// Named keys, by their lowercase name, and signs written as themselves.
constexpr std::array<std::pair<std::string_view, std::string_view>, 34> named_keys{{
    {"enter", "Return"},       {"return", "Return"},      {"tab", "Tab"},           {"space", "space"},
    {"escape", "Escape"},      {"esc", "Escape"},         {"backspace", "BackSpace"}, {"delete", "Delete"},
    {"del", "Delete"},         {"insert", "Insert"},      {"home", "Home"},         {"end", "End"},
    {"pageup", "Page_Up"},     {"pagedown", "Page_Down"}, {"up", "Up"},             {"down", "Down"},
    {"left", "Left"},          {"right", "Right"},        {"plus", "plus"},         {"minus", "minus"},
    {"comma", "comma"},        {"period", "period"},      {"-", "minus"},           {"=", "equal"},
    {",", "comma"},            {".", "period"},           {"/", "slash"},           {";", "semicolon"},
    {"'", "apostrophe"},       {"[", "bracketleft"},      {"]", "bracketright"},    {"\\", "backslash"},
    {"`", "grave"},            {"equal", "equal"},
}};

// The keysym name of a key, and whether it is a function key (which may go without a modifier).
std::optional<std::pair<std::string, bool>> key_name(std::string_view key) {
    const std::string low = lower(key);
    // A letter or digit is its own keysym name, in lowercase: "K" gives "k".
    if (low.size() == 1 && (std::isalpha(static_cast<unsigned char>(low[0])) || std::isdigit(static_cast<unsigned char>(low[0]))))
        return std::pair{low, false};
    // "f5" gives "F5". The length limit keeps std::stoi in range; "f05" fails on its leading zero
    // and "f25" on the range test, and both then miss the table and end as unknown.
    if (low.size() >= 2 && low.size() <= 3 && low[0] == 'f' &&
        std::all_of(low.begin() + 1, low.end(), [](unsigned char c) { return std::isdigit(c); }) && low[1] != '0') {
        const int n = std::stoi(low.substr(1));
        if (n >= 1 && n <= 24) return std::pair{"F" + std::to_string(n), true};
    }
    // "+" has no entry, since parse_accelerator splits at that sign; the key is written "plus".
    for (const auto& [name, keysym] : named_keys)
        if (name == low) return std::pair{std::string(keysym), false};
    return std::nullopt;
}

// parse_accelerator relies on nullopt twice: to refuse an unknown prefix, and to tell a real key
// from a modifier standing in the key's place.
std::optional<unsigned> modifier(std::string_view part) {
    const std::string low = lower(part);
    if (low == "ctrl") return mod_ctrl;
    if (low == "shift") return mod_shift;
    if (low == "alt") return mod_alt;
    if (low == "super") return mod_super;
    return std::nullopt;
}

std::unexpected<std::string> field_error(std::string_view field, std::string_view must) {
    return std::unexpected("menu: item field " + std::string(field) + " must be " + std::string(must));
}

std::expected<ItemSpec, std::string> parse_item_at(const Json& value, Kind default_kind, bool top, int depth);

// depth is that of the menu or submenu owning the list; its children are parsed one deeper. One
// bad child fails the whole list.
std::expected<std::vector<ItemSpec>, std::string> parse_items(const Json& value, int depth) {
    if (!value.is_array()) return field_error("items", "a list");
    if (value.size() > max_items) return std::unexpected("menu: more than " + std::to_string(max_items) + " items");
    // Bounds the recursion: lists owned at depth 0 to 15 pass, one at depth 16 is refused, even
    // when empty.
    if (depth >= max_depth)
        return std::unexpected("menu: submenus nested deeper than " + std::to_string(max_depth));
    std::vector<ItemSpec> items;
    items.reserve(value.size());
    for (const Json& item : value) {
        auto spec = parse_item_at(item, Kind::normal, false, depth + 1);
        if (!spec) return std::unexpected(spec.error());
        items.push_back(std::move(*spec));
    }
    return items;
}

// A number returns at once with the other fields at their defaults. For an object, kind is settled
// first, because it decides which of the later fields are read; a field that the kind does not use
// is skipped unchecked, so a bad "checked" on a normal item is no error.
std::expected<ItemSpec, std::string> parse_item_at(const Json& value, Kind default_kind, bool top, int depth) {
    ItemSpec spec;
    if (value.is_number_unsigned()) {
        spec.rid = value.get<std::uint64_t>();
        return spec;
    }
    if (!value.is_object()) return std::unexpected(std::string("menu: an item must be a resource id or an object"));
    spec.kind = default_kind;
    if (auto it = value.find("kind"); it != value.end() && !it->is_null()) {
        if (!it->is_string()) return field_error("kind", "a string");
        const auto found = std::ranges::find(kind_names, it->get<std::string>(), &std::pair<Kind, std::string_view>::second);
        if (found == kind_names.end()) return std::unexpected("menu: unknown item kind " + it->get<std::string>());
        spec.kind = found->first;
    }
    if (spec.kind == Kind::menu && !top)
        return std::unexpected(std::string("menu: a menu cannot be an item of another; use a submenu"));
    // A null value counts as absent, so a page may send null for an optional field.
    const auto field = [&](const char* key) -> const Json* {
        auto it = value.find(key);
        return it == value.end() || it->is_null() ? nullptr : &*it;
    };
    if (const Json* id = field("id")) {
        auto text = bounded_text(*id, "id");
        if (!text) return std::unexpected(text.error());
        spec.id = std::move(*text);
    }
    if (const Json* text = field("text")) {
        auto got = bounded_text(*text, "text");
        if (!got) return std::unexpected(got.error());
        spec.text = std::move(*got);
    }
    if (const Json* enabled = field("enabled")) {
        if (!enabled->is_boolean()) return field_error("enabled", "a boolean");
        spec.enabled = enabled->get<bool>();
    }
    if (const Json* accelerator = field("accelerator"); accelerator && has_accelerator(spec.kind)) {
        if (!accelerator->is_string()) return field_error("accelerator", "a string");
        auto parsed = parse_accelerator(accelerator->get<std::string>());
        if (!parsed) return std::unexpected(parsed.error());
        spec.accelerator = std::move(*parsed);
    }
    if (const Json* checked = field("checked"); checked && spec.kind == Kind::check) {
        if (!checked->is_boolean()) return field_error("checked", "a boolean");
        spec.checked = checked->get<bool>();
    }
    if (spec.kind == Kind::icon) {
        if (const Json* icon = field("icon")) {
            auto parsed = parse_icon(*icon);
            if (!parsed) return std::unexpected(parsed.error());
            spec.icon = std::move(*parsed);
        }
    }
    // "item" is required here, and an empty text is replaced by the label, so "Copy" appears when
    // the page gives none.
    if (spec.kind == Kind::predefined) {
        const Json* item = field("item");
        if (!item || !item->is_string()) return field_error("item", "the name of a predefined item");
        auto found = predefined_from_name(item->get<std::string>());
        if (!found) return std::unexpected("menu: unknown predefined item " + item->get<std::string>());
        spec.predefined = *found;
        if (spec.text.empty()) spec.text = predefined_label(*found);
    }
    // Leaving out "items" is allowed and gives an empty menu.
    if (has_items(spec.kind)) {
        if (const Json* items = field("items")) {
            auto parsed = parse_items(*items, depth);
            if (!parsed) return std::unexpected(parsed.error());
            spec.items = std::move(*parsed);
        }
    }
    return spec;
}

ItemSpec predefined(Predefined item) {
    ItemSpec spec;
    spec.kind = Kind::predefined;
    spec.predefined = item;
    spec.text = predefined_label(item);
    return spec;
}

ItemSpec submenu(std::string text, std::vector<ItemSpec> items) {
    ItemSpec spec;
    spec.kind = Kind::submenu;
    spec.text = std::move(text);
    spec.items = std::move(items);
    return spec;
}

}  // namespace

std::string_view kind_name(Kind kind) { return kind_names[static_cast<std::size_t>(kind)].second; }

// Matches exactly: "copy" is found, "Copy" is not.
std::optional<Predefined> predefined_from_name(std::string_view name) {
    for (const auto& entry : predefined_items)
        if (entry.name == name) return entry.item;
    return std::nullopt;
}

std::string_view predefined_label(Predefined item) { return info(item).label; }
std::string_view predefined_shortcut(Predefined item) { return info(item).shortcut; }

// Cuts parts off the front at each "+"; the part with no "+" after it is the key. "Ctrl+Shift+K"
// sets modifier bit 1, then 2, giving 3, and ends with key "k".
std::expected<Accelerator, std::string> parse_accelerator(std::string_view text) {
    // Quotes at most 64 bytes of the input, so an overlong text does not swell the message.
    const auto bad = [&](std::string why) {
        return std::unexpected("menu: bad accelerator \"" + std::string(text.substr(0, 64)) + "\": " + why);
    };
    if (text.size() > 64) return bad("longer than 64 bytes");
    Accelerator out;
    std::string_view rest = text;
    while (true) {
        const auto plus = rest.find('+');
        const std::string_view part = trim(rest.substr(0, plus));
        if (plus == std::string_view::npos) {
            // Both "" and "Ctrl+" end here.
            if (part.empty()) return bad("no key");
            if (modifier(part)) return bad("no key after the modifiers");
            auto key = key_name(part);
            if (!key) return bad("unknown key \"" + std::string(part) + "\"");
            // Shift does not count: "Shift+K" is refused while "Shift+F5" passes.
            if (!key->second && !(out.modifiers & (mod_ctrl | mod_alt | mod_super)))
                return bad("a key other than F1 to F24 needs Ctrl, Alt or Super");
            out.key = std::move(key->first);
            return out;
        }
        // "Ctrl++" ends here: the rest is "+", and the part before that sign is empty.
        if (part.empty()) return bad("an empty part");
        auto mod = modifier(part);
        if (!mod) return bad("unknown modifier \"" + std::string(part) + "\"");
        // Must come before the bit is set below. "Ctrl+ctrl" is caught too, since names ignore
        // case.
        if (out.modifiers & *mod) return bad("\"" + std::string(part) + "\" given twice");
        out.modifiers |= *mod;
        rest.remove_prefix(plus + 1);
    }
}

std::expected<ItemSpec, std::string> parse_item(const Json& value, Kind default_kind, bool top) {
    return parse_item_at(value, default_kind, top, 0);
}

// With a number, rid is set and the pixel fields stay empty; finding the image is left to the
// caller. Otherwise all three keys must be there, and a null or missing one gives the general
// error.
std::expected<IconSpec, std::string> parse_icon(const Json& value) {
    IconSpec icon;
    if (value.is_number_unsigned()) {
        icon.rid = value.get<std::uint64_t>();
        return icon;
    }
    const auto bad = [] { return std::unexpected(std::string("menu: an icon must be an image id or {rgba, width, height}")); };
    if (!value.is_object()) return bad();
    auto rgba = value.find("rgba");
    auto width = value.find("width");
    auto height = value.find("height");
    if (rgba == value.end() || width == value.end() || height == value.end() || !rgba->is_array() ||
        !width->is_number_unsigned() || !height->is_number_unsigned())
        return bad();
    // Menu icons are small; the bound keeps a page from handing over a huge picture.
    const std::uint64_t w = width->get<std::uint64_t>(), h = height->get<std::uint64_t>();
    // Checked before the product is formed: 256 x 256 makes 262144 bytes, so w * h * 4 cannot
    // overflow.
    if (w == 0 || h == 0 || w > 256 || h > 256) return std::unexpected(std::string("menu: an icon is 1 to 256 pixels a side"));
    // Comparing the count first avoids walking a list of the wrong length. 16 x 16 needs 1024
    // bytes.
    if (rgba->size() != w * h * 4)
        return std::unexpected("menu: an icon of " + std::to_string(w) + " x " + std::to_string(h) + " needs " +
                               std::to_string(w * h * 4) + " bytes");
    icon.rgba.reserve(rgba->size());
    for (const Json& byte : *rgba) {
        if (!byte.is_number_unsigned() || byte.get<std::uint64_t>() > 255) return bad();
        icon.rgba.push_back(static_cast<std::uint8_t>(byte.get<std::uint64_t>()));
    }
    icon.width = static_cast<std::uint32_t>(w);
    icon.height = static_cast<std::uint32_t>(h);
    return icon;
}

// Counts bytes, not characters: 1024 pass, 1025 fail. The reference avoids copying a text before
// its length is accepted.
std::expected<std::string, std::string> bounded_text(const Json& value, std::string_view what) {
    if (!value.is_string()) return field_error(what, "a string");
    const auto& text = value.get_ref<const std::string&>();
    if (text.size() > max_text_bytes)
        return std::unexpected("menu: " + std::string(what) + " longer than " + std::to_string(max_text_bytes) + " bytes");
    return text;
}

std::string auto_id(std::uint64_t rid) { return "item-" + std::to_string(rid); }

// Built directly, without the parser. The items have no id and no accelerator set; the shortcuts
// of predefined items come from their table when shown.
ItemSpec default_menu() {
    ItemSpec menu;
    menu.kind = Kind::menu;
    using P = Predefined;
    menu.items = {
        submenu("File", {predefined(P::quit)}),
        submenu("Edit", {predefined(P::undo), predefined(P::redo), predefined(P::separator), predefined(P::cut),
                         predefined(P::copy), predefined(P::paste), predefined(P::select_all)}),
        submenu("View", {predefined(P::fullscreen)}),
        submenu("Window", {predefined(P::minimize), predefined(P::maximize), predefined(P::separator),
                           predefined(P::close_window)}),
        submenu("Help", {predefined(P::about)}),
    };
    return menu;
}

std::string no_such_item(std::uint64_t rid) { return "menu: no menu or item with id " + std::to_string(rid); }
std::string lacks(std::uint64_t rid, std::string_view what) {
    return "menu: item " + std::to_string(rid) + " has no " + std::string(what);
}
std::string not_a_menu(std::uint64_t rid) { return "menu: item " + std::to_string(rid) + " is not a menu"; }
std::string holds_no_items(std::uint64_t rid) { return "menu: item " + std::to_string(rid) + " holds no items"; }

// The kind must be tested along with predefined, because ItemSpec starts with
// Predefined::separator: a normal item carries that value too and still has a text.
bool has_text(Kind kind, Predefined predefined) {
    return kind != Kind::menu && !(kind == Kind::predefined && predefined == Predefined::separator);
}
bool has_enabled(Kind kind, Predefined predefined) { return has_text(kind, predefined); }

}  // namespace deskview::detail::menu_logic
