// The "menu" group: menus and their items live in the resource table under ids the page holds;
// a menu is shown as the bar of a window (or of every window) or as a popup in the calling window.
#include "app_impl.hpp"
#include "image_logic.hpp"
#include "menu_node.hpp"
#include "plugin_support.hpp"
#include "plugins.hpp"

namespace deskview::detail {
namespace {

using menu_logic::ItemSpec;
using menu_logic::Kind;
using Node = std::shared_ptr<MenuNode>;

// Turns an empty lookup into the error text, so callers can pass it straight to reject.
std::expected<Node, std::string> find_node(const ResourceTable& table, std::uint64_t rid) {
    if (auto node = table.get<MenuNode>(rid)) return node;
    return std::unexpected(menu_logic::no_such_item(rid));
}

// The node the call's "rid" names, when check accepts its kind; else the error check gives.
template <class Check>
std::expected<Node, std::string> node_arg(const Invoke& call, const ResourceTable& table, Check check) {
    // The order of the steps decides which error the page sees: a bad "rid" argument first, then
    // an unknown id, then a node of an unfit kind.
    auto rid = call.arg_u64("rid");
    if (!rid) return std::unexpected(rid.error());
    auto node = find_node(table, *rid);
    if (!node) return node;
    // check answers with an error text or with nothing, so a filled optional here means the node
    // is refused.
    if (auto error = check(**node)) return std::unexpected(*error);
    return node;
}

// This check and those below it are handed to node_arg: nullopt accepts the node, a text refuses
// it. Only Kind::menu passes here, so a nested menu of another kind cannot become a bar or a
// popup.
std::optional<std::string> a_menu(const MenuNode& node) {
    if (node.kind() == Kind::menu) return std::nullopt;
    return menu_logic::not_a_menu(node.rid);
}
std::optional<std::string> with_items(const MenuNode& node) {
    if (menu_logic::has_items(node.kind())) return std::nullopt;
    return menu_logic::holds_no_items(node.rid);
}
// The kind alone does not settle this: the predefined value is asked about too, as it is for the
// enabled state.
std::optional<std::string> with_text(const MenuNode& node) {
    if (menu_logic::has_text(node.kind(), node.predefined())) return std::nullopt;
    return menu_logic::lacks(node.rid, "text");
}
std::optional<std::string> with_enabled(const MenuNode& node) {
    if (menu_logic::has_enabled(node.kind(), node.predefined())) return std::nullopt;
    return menu_logic::lacks(node.rid, "enabled state");
}
std::optional<std::string> with_accelerator(const MenuNode& node) {
    if (menu_logic::has_accelerator(node.kind())) return std::nullopt;
    return menu_logic::lacks(node.rid, "accelerator");
}
std::optional<std::string> with_checked(const MenuNode& node) {
    if (node.kind() == Kind::check) return std::nullopt;
    return menu_logic::lacks(node.rid, "checked state");
}
std::optional<std::string> with_icon(const MenuNode& node) {
    if (node.kind() == Kind::icon) return std::nullopt;
    return menu_logic::lacks(node.rid, "icon");
}

// The form in which items, get and remove_at describe a node to the page; the rid in it can be
// used in later calls.
Json info(const MenuNode& node) {
    return Json{{"rid", node.rid}, {"id", node.id}, {"kind", menu_logic::kind_name(node.kind())}};
}

// Pixels given inline are used as they are; an image id is looked up first, and that lookup is the
// one step with an error of its own.
std::expected<GPtr<GdkPixbuf>, std::string> icon_pixbuf(const ResourceTable& table, const menu_logic::IconSpec& icon) {
    if (!icon.rid) return menu_icon(icon.width, icon.height, icon.rgba);
    auto image = table.get<Image>(*icon.rid);
    if (!image) return std::unexpected("menu: no image with id " + std::to_string(*icon.rid));
    return menu_icon(image->width, image->height, image->rgba);
}

// Everything a description refers to exists and may go where it is asked to: no menu as an item, no
// item inside itself, no image that is not there. parent is where the description goes (or nullptr).
std::optional<std::string> check_refs(const ResourceTable& table, const ItemSpec& spec, const MenuNode* parent) {
    // A description with a rid stands for a node that exists already, so its other fields are not
    // looked at.
    if (spec.rid) {
        auto node = find_node(table, *spec.rid);
        if (!node) return node.error();
        if ((*node)->kind() == Kind::menu) return std::string("menu: a menu cannot be an item of another; use a submenu");
        // holds also counts the node itself. Putting item 5 into item 5, or into a submenu
        // somewhere below 5, is refused: the shared pointers in children would form a ring that is
        // never freed, and a walk down the tree would not end.
        if (parent && (*node)->holds(parent)) return "menu: item " + std::to_string(*spec.rid) + " cannot go inside itself";
        return std::nullopt;
    }
    // Only the image's existence matters at this point; its pixels are read when the node is made.
    if (spec.icon && spec.icon->rid && !table.get<Image>(*spec.icon->rid))
        return "menu: no image with id " + std::to_string(*spec.icon->rid);
    // Nested items are checked against the same parent, since the new nodes between them and the
    // parent do not exist yet.
    for (const auto& item : spec.items)
        if (auto error = check_refs(table, item, parent)) return error;
    return std::nullopt;
}

// Makes the nodes of a description that check_refs accepted.
Node materialize(AppImpl& app, ResourceTable& table, const ItemSpec& spec) {
    // A reference gives back the node itself, not a copy, so one item can sit in several menus and
    // a change to it shows in each.
    if (spec.rid) return table.get<MenuNode>(*spec.rid);
    GPtr<GdkPixbuf> icon;
    // check_refs has looked up the image by now; should there be no picture all the same, the item
    // is made without one.
    if (spec.icon) icon = icon_pixbuf(table, *spec.icon).value_or(GPtr<GdkPixbuf>());
    auto node = std::make_shared<MenuNode>(app, spec, std::move(icon));
    // The table gives out the id, so the node has to exist and be added before its rid can be
    // filled in.
    node->rid = table.add(node);
    // A generated id is built from the rid and so has to wait for the line above.
    if (!spec.id) node->id = menu_logic::auto_id(node->rid);
    // Inserting at the current size appends, which keeps the order of the description. The parent
    // gets its rid before its children get theirs.
    for (const auto& item : spec.items) node->insert(node->children().size(), materialize(app, table, item));
    return node;
}

// The whole description is checked before the first node is made, so a refused call leaves nothing
// behind in the table.
void answer_new(Invoke& call, ResourceTable& table, const ItemSpec& spec) {
    if (auto error = check_refs(table, spec, nullptr)) return call.reject(*error);
    Node node = materialize(call.app().impl(), table, spec);
    call.resolve(Json{{"rid", node->rid}, {"id", node->id}});
}

// Raw arguments are turned away before call.json() is read.
void new_menu(Invoke& call, ResourceTable& table) {
    if (call.is_raw()) return call.reject("command " + call.command() + ": arguments must be an object");
    auto spec = menu_logic::parse_item(call.json(), Kind::menu, true);
    if (!spec) return call.reject(spec.error());
    // A mere reference to an existing item describes nothing to make, so it gets the same error as
    // arguments of the wrong form.
    if (spec->rid) return call.reject("command " + call.command() + ": arguments must be an object");
    answer_new(call, table, *spec);
}

// Reads no arguments; the built-in description takes the same path as one from the page.
void create_default(Invoke& call, ResourceTable& table) { answer_new(call, table, menu_logic::default_menu()); }

// Adds the call's "items" to the menu at position (the end when absent).
void add_items(Invoke& call, ResourceTable& table, std::optional<std::uint64_t> position) {
    auto parent = node_arg(call, table, with_items);
    if (!parent) return call.reject(parent.error());
    auto list = call.arg_json("items");
    if (!list) return call.reject(list.error());
    if (!list->is_array()) return call.reject("command " + call.command() + ": argument items must be a list");
    const MenuNode& menu = **parent;
    const std::size_t count = menu.children().size();
    // Compares with the room left rather than with a sum. std::min keeps the unsigned subtraction
    // from wrapping: with count at or above the limit the room is 0, and only an empty list gets
    // through.
    if (list->size() > menu_logic::max_items - std::min(count, menu_logic::max_items))
        return call.reject("menu: item " + std::to_string(menu.rid) + " would hold more than " +
                           std::to_string(menu_logic::max_items) + " items");
    const std::size_t at = position.value_or(count);
    // A position equal to count is valid and means the end: a menu of three items takes 0 to 3 and
    // refuses 4.
    if (at > count)
        return call.reject("menu: position " + std::to_string(at) + " is past the end of item " + std::to_string(menu.rid));
    // Every description is parsed and checked before any node is made, so a bad third item leaves
    // the menu as it was instead of half extended.
    std::vector<ItemSpec> specs;
    for (const Json& item : *list) {
        auto spec = menu_logic::parse_item(item, Kind::normal, false);
        if (!spec) return call.reject(spec.error());
        // The menu is passed along so that an existing item which contains it is refused.
        if (auto error = check_refs(table, *spec, &menu)) return call.reject(*error);
        specs.push_back(std::move(*spec));
    }
    // Counting up from at keeps the list's order: A and B put at 1 into x, y give x, A, B, y.
    for (std::size_t i = 0; i < specs.size(); ++i) (*parent)->insert(at + i, materialize(call.app().impl(), table, specs[i]));
    call.resolve(nullptr);
}

void append(Invoke& call, ResourceTable& table) { add_items(call, table, std::nullopt); }
void prepend(Invoke& call, ResourceTable& table) { add_items(call, table, 0); }
// The position is required here, and a bad one is reported before the menu or the list is looked
// at.
void insert(Invoke& call, ResourceTable& table) {
    auto position = call.arg_u64("position");
    if (!position) return call.reject(position.error());
    add_items(call, table, *position);
}

void remove(Invoke& call, ResourceTable& table) {
    auto parent = node_arg(call, table, with_items);
    if (!parent) return call.reject(parent.error());
    auto item = call.arg_u64("item");
    if (!item) return call.reject(item.error());
    const auto& children = (*parent)->children();
    // item is a resource id, not a position. The search covers direct children only and stops at
    // the first match, so one call takes away one place at most.
    auto it = std::ranges::find_if(children, [&](const Node& child) { return child->rid == *item; });
    if (it == children.end())
        return call.reject("menu: item " + std::to_string(*item) + " is not in item " + std::to_string((*parent)->rid));
    (*parent)->remove_at(std::size_t(it - children.begin()));
    // The command does not take the item out of the resource table, so the page can still add it
    // elsewhere by its rid.
    call.resolve(nullptr);
}

void remove_at(Invoke& call, ResourceTable& table) {
    auto parent = node_arg(call, table, with_items);
    if (!parent) return call.reject(parent.error());
    auto position = call.arg_u64("position");
    if (!position) return call.reject(position.error());
    // The position is compared with the size first, so remove_at is not called past the end. gone
    // keeps the node alive for the answer below.
    Node gone = *position < (*parent)->children().size() ? (*parent)->remove_at(*position) : nullptr;
    if (!gone)
        return call.reject("menu: no item at position " + std::to_string(*position) + " of item " +
                           std::to_string((*parent)->rid));
    // Unlike remove, which is told the item, this answers with what was taken out.
    call.resolve(info(*gone));
}

// Lists one level in display order; for what lies in a submenu the page asks again with that
// item's rid. An error from node_arg passes through transform unchanged.
void items(Invoke& call, ResourceTable& table) {
    answer(call, transform(node_arg(call, table, with_items), [](const Node& menu) {
        Json list = Json::array();
        for (const auto& child : menu->children()) list.push_back(info(*child));
        return list;
    }));
}

void get(Invoke& call, ResourceTable& table) {
    auto menu = node_arg(call, table, with_items);
    if (!menu) return call.reject(menu.error());
    auto id = call.arg_string("id");
    if (!id) return call.reject(id.error());
    // Searches all levels below the menu. An id that is not found is no error: the page gets null.
    Node found = (*menu)->find(*id);
    call.resolve(found ? info(*found) : Json(nullptr));
}

// Shared body of the reading commands: check decides which nodes may be asked, read takes the
// value from an accepted node.
template <class Check, class Read>
void query(Invoke& call, ResourceTable& table, Check check, Read read) {
    answer(call, transform(node_arg(call, table, check), [&](const Node& node) { return Json(read(*node)); }));
}

void text(Invoke& call, ResourceTable& table) {
    query(call, table, with_text, [](const MenuNode& node) { return node.text(); });
}
void is_enabled(Invoke& call, ResourceTable& table) {
    query(call, table, with_enabled, [](const MenuNode& node) { return node.enabled(); });
}
// An item that is not a check item gives an error rather than false.
void is_checked(Invoke& call, ResourceTable& table) {
    query(call, table, with_checked, [](const MenuNode& node) { return node.checked(); });
}

void set_text(Invoke& call, ResourceTable& table) {
    auto node = node_arg(call, table, with_text);
    if (!node) return call.reject(node.error());
    auto value = call.arg_json("text");
    if (!value) return call.reject(value.error());
    // The JSON value is judged before the node is touched, so a refused text leaves the old one in
    // place.
    auto text = menu_logic::bounded_text(*value, "text");
    if (!text) return call.reject(text.error());
    (*node)->set_text(std::move(*text));
    call.resolve(nullptr);
}

// A boolean argument named key, written to the node by set once the node has passed check.
template <class Check>
void set_flag(Invoke& call, ResourceTable& table, Check check, const char* key, void (MenuNode::*set)(bool)) {
    // The node is checked before the value, so an item without this state is reported even when
    // the flag is bad as well.
    auto node = node_arg(call, table, check);
    if (!node) return call.reject(node.error());
    auto value = call.arg_bool(key);
    if (!value) return call.reject(value.error());
    ((**node).*set)(*value);
    call.resolve(nullptr);
}

void set_enabled(Invoke& call, ResourceTable& table) {
    set_flag(call, table, with_enabled, "enabled", &MenuNode::set_enabled);
}
void set_checked(Invoke& call, ResourceTable& table) {
    set_flag(call, table, with_checked, "checked", &MenuNode::set_checked);
}

// "accelerator": a text, or null to take it away.
void set_accelerator(Invoke& call, ResourceTable& table) {
    auto node = node_arg(call, table, with_accelerator);
    if (!node) return call.reject(node.error());
    auto text = call.arg_opt_string("accelerator");
    if (!text) return call.reject(text.error());
    // Stays empty when the argument holds no text, and an empty value is what clears the
    // accelerator below.
    std::optional<menu_logic::Accelerator> accelerator;
    if (*text) {
        auto parsed = menu_logic::parse_accelerator(**text);
        // Returning here leaves the item's present accelerator as it was.
        if (!parsed) return call.reject(parsed.error());
        accelerator = std::move(*parsed);
    }
    (*node)->set_accelerator(std::move(accelerator));
    call.resolve(nullptr);
}

// "icon": an image id, {rgba, width, height}, or null to take it away.
void set_icon(Invoke& call, ResourceTable& table) {
    auto node = node_arg(call, table, with_icon);
    if (!node) return call.reject(node.error());
    const Json& args = call.json();
    // For arguments that are not an object, value is args.end() and so counts as a missing key. A
    // missing "icon" acts like null: the picture is taken away.
    auto value = args.is_object() ? args.find("icon") : args.end();
    GPtr<GdkPixbuf> pixbuf;
    if (value != args.end() && !value->is_null()) {
        auto icon = menu_logic::parse_icon(*value);
        if (!icon) return call.reject(icon.error());
        // The new picture is complete before the node is changed, so a failure keeps the old one.
        auto made = icon_pixbuf(table, *icon);
        if (!made) return call.reject(made.error());
        pixbuf = std::move(*made);
    }
    (*node)->set_icon(std::move(pixbuf));
    call.resolve(nullptr);
}

// A bar of menu for the window; its accelerators work while the bar is the window's.
void install_bar(WindowHost& host, const Node& menu) {
    // Each call builds widgets of its own, because a GTK widget has one parent and the same menu
    // may be shown in several windows.
    GtkWidget* bar = gtk_menu_bar_new();
    GtkAccelGroup* accel = gtk_accel_group_new();
    gtk_window_add_accel_group(host.window(), accel);
    menu->fill(bar, accel);
    // The bar owns a shared pointer to the menu, deleted along with the bar's data. The node
    // therefore outlives the widgets whose signals lead back to it.
    g_object_set_data_full(G_OBJECT(bar), "deskview-menu", new Node(menu), [](gpointer kept) { delete static_cast<Node*>(kept); });
    // Holds its own references, so the window and the group are both still valid when the destroy
    // handler runs. adopt takes over the reference that gtk_accel_group_new returned.
    struct Group {
        GPtr<GtkWindow> window;
        GPtr<GtkAccelGroup> accel;
    };
    // Ties the accelerators to the bar's life: destroying the bar takes its group off the window,
    // otherwise the keys of a replaced menu would go on working. The closure's notify then deletes
    // the Group.
    g_signal_connect_data(
        bar, "destroy",
        G_CALLBACK(+[](GtkWidget*, gpointer data) {
            auto* group = static_cast<Group*>(data);
            gtk_window_remove_accel_group(group->window.get(), group->accel.get());
        }),
        new Group{GPtr<GtkWindow>::retain(host.window()), GPtr<GtkAccelGroup>::adopt(accel)},
        [](gpointer data, GClosure*) { delete static_cast<Group*>(data); }, GConnectFlags(0));
    // Handed over last, once the bar is filled and its clean-up is connected.
    host.set_menu_bar(bar);
}

void set_as_window_menu(Invoke& call, ResourceTable& table) {
    auto menu = node_arg(call, table, a_menu);
    if (!menu) return call.reject(menu.error());
    auto window = target_window(call);
    if (!window) return call.reject(window.error());
    // The window is looked up again by its label, and a missing host comes back as the call's
    // error.
    answer(call, with_host<void>(call.app(), window->label(), [&](WindowHost& host) -> Result<void> {
        install_bar(host, *menu);
        return {};
    }));
}

void set_as_app_menu(Invoke& call, ResourceTable& table) {
    auto menu = node_arg(call, table, a_menu);
    if (!menu) return call.reject(menu.error());
    AppImpl& app = call.app().impl();
    // Covers every window open now, including one that set_as_window_menu has given a menu of its
    // own.
    for (const auto& [label, host] : app.windows) install_bar(*host, *menu);
    // Windows opened later get their bar through this hook. It outlives the call, so it captures
    // the shared pointer by value; another call replaces the hook and the menu it keeps.
    app.dress_new_window = [menu = *menu](WindowHost& host) { install_bar(host, menu); };
    call.resolve(nullptr);
}

// A context menu in the calling window at "position" ({x, y}, logical pixels in the webview), or at
// the pointer. It goes once it closes.
void popup(Invoke& call, ResourceTable& table) {
    auto menu = node_arg(call, table, a_menu);
    if (!menu) return call.reject(menu.error());
    const Json& args = call.json();
    auto position = args.is_object() ? args.find("position") : args.end();
    const bool at_pointer = position == args.end() || position->is_null();
    // contains is asked before the values are read, so a missing x or y is never indexed.
    if (!at_pointer && !(position->is_object() && position->contains("x") && position->contains("y") &&
                         (*position)["x"].is_number() && (*position)["y"].is_number()))
        return call.reject("command " + call.command() + ": argument position must be {x, y}");
    // A popup belongs to the calling window; a label argument is not read.
    WindowHost* host = call.app().impl().find_window(call.window().label());
    if (!host) return call.reject("window " + call.window().label() + " not found");
    GtkWidget* top = GTK_WIDGET(host->window());
    GdkWindow* gdk = gtk_widget_get_window(top);
    // There is no GdkWindow until the widget is realized, and a popup needs a mapped window to be
    // placed against.
    if (!gdk || !gtk_widget_get_mapped(top)) return call.reject("menu: window " + host->label() + " is not shown");
    GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(top));
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;

    // A rectangle of one pixel in the toplevel's coordinates. It stays at the top left corner when
    // the pointer is wanted but the seat has none.
    GdkRectangle place{0, 0, 1, 1};
    if (at_pointer) {
        if (pointer) gdk_window_get_device_position(gdk, pointer, &place.x, &place.y, nullptr);
    } else {
        // The page counts from the webview's corner, the popup from the window's. With the webview
        // 30 pixels below the top, {10, 5} becomes 10, 35. Fractions are cut off: 10.9 counts as
        // 10.
        gtk_widget_translate_coordinates(GTK_WIDGET(host->view()), top, int((*position)["x"].get<double>()),
                                         int((*position)["y"].get<double>()), &place.x, &place.y);
    }

    GtkWidget* shell = gtk_menu_new();
    (*menu)->fill(shell, nullptr);
    // As with the bar, the shell keeps the menu alive, here until the popup is destroyed after
    // closing.
    g_object_set_data_full(G_OBJECT(shell), "deskview-menu", new Node(*menu), [](gpointer kept) { delete static_cast<Node*>(kept); });
    // Once attached, the menu is destroyed with the window like a child of it, even if it is still
    // open. No detach callback is needed.
    gtk_menu_attach_to_widget(GTK_MENU(shell), top, nullptr);
    // An item's activation comes after the menu closes: the menu goes when the loop is idle again.
    g_signal_connect(shell, "deactivate", G_CALLBACK(+[](GtkMenuShell* closed, gpointer) {
                         g_idle_add(
                             [](gpointer widget) -> gboolean {
                                 // The reference taken with g_object_ref(closed) keeps this
                                 // pointer valid even if the window and its menu went first. It is
                                 // given back after the destroy, and the callback runs once.
                                 gtk_widget_destroy(GTK_WIDGET(widget));
                                 g_object_unref(widget);
                                 return G_SOURCE_REMOVE;
                             },
                             g_object_ref(closed));
                     }),
                     nullptr);
    // The call comes from a script, not from an input event: the popup gets one to take its grab from.
    GdkEvent* trigger = gdk_event_new(GDK_BUTTON_PRESS);
    // gdk_event_free releases the event's window, so the event needs a reference of its own;
    // without it the window would lose one that belongs to GTK.
    trigger->button.window = GDK_WINDOW(g_object_ref(gdk));
    trigger->button.time = GDK_CURRENT_TIME;
    // Button 3 is the secondary button, the usual one for a context menu.
    trigger->button.button = 3;
    if (pointer) gdk_event_set_device(trigger, pointer);
    // Both anchors are the top left corner, so the menu opens down and to the right of the point.
    gtk_menu_popup_at_rect(GTK_MENU(shell), gdk, &place, GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_NORTH_WEST, trigger);
    gdk_event_free(trigger);
    // Answers once the popup has been requested; the user's choice is not waited for.
    call.resolve(nullptr);
}

// Menus of another desktop system's application menu: nothing to do on Linux.
void other_system(Invoke& call, ResourceTable&) { call.resolve(nullptr); }

// The command names the page calls. Each handler takes the call and the resource table, so a new
// command needs a function of that form and a row here.
const TableCommands menu_commands{
    {"append", append},
    {"create_default", create_default},
    {"get", get},
    {"insert", insert},
    {"is_checked", is_checked},
    {"is_enabled", is_enabled},
    {"items", items},
    {"new", new_menu},
    {"popup", popup},
    {"prepend", prepend},
    {"remove", remove},
    {"remove_at", remove_at},
    {"set_accelerator", set_accelerator},
    {"set_as_app_menu", set_as_app_menu},
    {"set_as_help_menu_for_nsapp", other_system},
    {"set_as_window_menu", set_as_window_menu},
    {"set_as_windows_menu_for_nsapp", other_system},
    {"set_checked", set_checked},
    {"set_enabled", set_enabled},
    {"set_icon", set_icon},
    {"set_text", set_text},
    {"text", text},
};

}  // namespace

// Image ids are looked up in this same table, so images must be stored in it for icons to find
// them.
void register_menu_plugin(PluginRegistry& registry, const std::shared_ptr<ResourceTable>& table) {
    registry.add("menu", with_table(menu_commands, table));
}

}  // namespace deskview::detail
