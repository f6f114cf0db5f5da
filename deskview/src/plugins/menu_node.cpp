/*
 * Keeps a tree of menu nodes and mirrors it into GTK widgets, possibly in several places at once.
 * build and fill create widgets and record each place as a View; the setters change the node first
 * and then bring its views in line, and on_destroy drops a view when its widget goes. When an item
 * is used, on_activate leads to activated, which runs a predefined action or sends the item's id
 * to the page of the window it was used in. syncing_ marks changes the code makes itself, so that
 * they are not taken for clicks.
 */
#include "menu_node.hpp"

#include <algorithm>

#include "app_impl.hpp"

namespace deskview::detail {

namespace {

using menu_logic::Kind;
using menu_logic::Predefined;

// The key must be a keysym name, as parse_accelerator produces. Ctrl+Shift+K becomes keyval k with
// the control and shift masks.
std::pair<guint, GdkModifierType> gdk_accelerator(const menu_logic::Accelerator& accelerator) {
    unsigned mods = 0;
    if (accelerator.modifiers & menu_logic::mod_ctrl) mods |= GDK_CONTROL_MASK;
    if (accelerator.modifiers & menu_logic::mod_shift) mods |= GDK_SHIFT_MASK;
    if (accelerator.modifiers & menu_logic::mod_alt) mods |= GDK_MOD1_MASK;
    if (accelerator.modifiers & menu_logic::mod_super) mods |= GDK_SUPER_MASK;
    return {gdk_keyval_from_name(accelerator.key.c_str()), GdkModifierType(mods)};
}

// The window a menu widget is shown in: up through its parents, and from a menu to the widget it is
// attached to (the item of a submenu, the window of a popup).
GtkWindow* window_of(GtkWidget* widget) {
    // A menu sits in a popup window of its own, so following its parent would end there instead of
    // at the window it belongs to.
    while (widget) {
        if (GTK_IS_MENU(widget))
            widget = gtk_menu_get_attach_widget(GTK_MENU(widget));
        else if (GTK_IS_WINDOW(widget))
            return GTK_WINDOW(widget);
        else
            widget = gtk_widget_get_parent(widget);
    }
    return nullptr;
}

// Null when the widget is in no window or in one that app.windows does not hold. The pointer is
// borrowed from app.windows.
WindowHost* host_of(AppImpl& app, GtkWidget* widget) {
    GtkWindow* window = window_of(widget);
    for (const auto& [label, host] : app.windows)
        if (host->window() == window) return host.get();
    return nullptr;
}

}  // namespace

// rgba must hold width * height * 4 bytes, as the row length passed is width * 4. g_bytes_new
// copies them and the pixbuf keeps its own reference, so the vector may go afterwards.
GPtr<GdkPixbuf> menu_icon(std::uint32_t width, std::uint32_t height, const std::vector<std::uint8_t>& rgba) {
    GBytes* bytes = g_bytes_new(rgba.data(), rgba.size());
    auto pixbuf = GPtr<GdkPixbuf>::adopt(gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, int(width), int(height),
                                                                   int(width) * 4));
    g_bytes_unref(bytes);
    constexpr std::uint32_t side = 16;
    if (height <= side) return pixbuf;
    // Height becomes 16 and width follows: 64 x 32 gives 32 x 16. Integer division would turn 1 x
    // 256 into width 0, which std::max lifts to 1.
    const int scaled_width = std::max(1, int(width * side / height));
    return GPtr<GdkPixbuf>::adopt(gdk_pixbuf_scale_simple(pixbuf.get(), scaled_width, side, GDK_INTERP_BILINEAR));
}

// spec.items is not read: the node starts with no children, and insert adds them. A missing id
// becomes an empty string.
MenuNode::MenuNode(AppImpl& app, const menu_logic::ItemSpec& spec, GPtr<GdkPixbuf> icon)
    : id(spec.id.value_or("")),
      app_(app),
      kind_(spec.kind),
      predefined_(spec.predefined),
      text_(spec.text),
      enabled_(spec.enabled),
      checked_(spec.checked),
      accelerator_(spec.accelerator),
      icon_(std::move(icon)) {}

// Widgets may outlive the node, and their handlers carry it as a raw pointer; disconnecting keeps
// them from calling into freed memory.
MenuNode::~MenuNode() {
    for (const View& view : views_) g_signal_handlers_disconnect_by_data(view.widget, this);
}

// Makes a new widget at each call, so one node can stand in several menus. A submenu builds its
// children the same way, with the same accel group. The caller puts the returned widget in a
// shell.
GtkWidget* MenuNode::build(GtkAccelGroup* accel) {
    View view{nullptr, nullptr, accel, nullptr, nullptr};
    if (kind_ == Kind::predefined && predefined_ == Predefined::separator) {
        view.widget = gtk_separator_menu_item_new();
    } else {
        view.widget = kind_ == Kind::check ? gtk_check_menu_item_new() : gtk_menu_item_new();
        GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
        if (kind_ == Kind::icon) {
            view.image = gtk_image_new_from_pixbuf(icon_.get());
            gtk_box_pack_start(GTK_BOX(box), view.image, FALSE, FALSE, 0);
        }
        view.label = gtk_accel_label_new(text_.c_str());
        gtk_label_set_xalign(GTK_LABEL(view.label), 0);
        gtk_accel_label_set_accel_widget(GTK_ACCEL_LABEL(view.label), view.widget);
        gtk_box_pack_start(GTK_BOX(box), view.label, TRUE, TRUE, 0);
        gtk_container_add(GTK_CONTAINER(view.widget), box);
        gtk_widget_show_all(box);
        if (kind_ == Kind::check) {
            syncing_ = true;
            gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(view.widget), checked_);
            syncing_ = false;
        }
        gtk_widget_set_sensitive(view.widget, enabled_);
        if (kind_ == Kind::submenu) {
            view.shell = gtk_menu_new();
            gtk_menu_item_set_submenu(GTK_MENU_ITEM(view.widget), view.shell);
            for (const auto& child : children_) gtk_menu_shell_append(GTK_MENU_SHELL(view.shell), child->build(accel));
        }
        g_signal_connect(view.widget, "activate", G_CALLBACK(on_activate), this);
    }
    // Connected for separators too, as their views must also be dropped with the widget.
    g_signal_connect(view.widget, "destroy", G_CALLBACK(on_destroy), this);
    gtk_widget_show(view.widget);
    views_.push_back(view);
    show_accelerator(view, std::nullopt);
    return view.widget;
}

// Records a shell made elsewhere, so that later insert and remove_at calls reach it. The view has
// no label, which is how the text and enabled setters tell it from an item.
void MenuNode::fill(GtkWidget* shell, GtkAccelGroup* accel) {
    for (const auto& child : children_) gtk_menu_shell_append(GTK_MENU_SHELL(shell), child->build(accel));
    g_signal_connect(shell, "destroy", G_CALLBACK(on_destroy), this);
    views_.push_back(View{shell, shell, accel, nullptr, nullptr});
}

// A position past the end appends: 10 with 3 children becomes 3. The child gets one widget per
// shell, and is moved into children_ last because the loop still uses it. It must not be or hold
// this node, which holds() can tell.
void MenuNode::insert(std::size_t position, std::shared_ptr<MenuNode> child) {
    position = std::min(position, children_.size());
    for (const View& view : views_)
        if (view.shell) gtk_menu_shell_insert(GTK_MENU_SHELL(view.shell), child->build(view.accel), int(position));
    children_.insert(children_.begin() + std::ptrdiff_t(position), std::move(child));
}

// Null when position is past the end. The local child pointer keeps the node alive while its
// widgets are destroyed, as their "destroy" handlers write to it.
std::shared_ptr<MenuNode> MenuNode::remove_at(std::size_t position) {
    if (position >= children_.size()) return nullptr;
    std::shared_ptr<MenuNode> child = children_[position];
    children_.erase(children_.begin() + std::ptrdiff_t(position));
    // Each shell holds one widget per child, in the children's order.
    const std::vector<View> views = views_;
    for (const View& view : views) {
        if (!view.shell) continue;
        GList* widgets = gtk_container_get_children(GTK_CONTAINER(view.shell));
        if (auto* widget = static_cast<GtkWidget*>(g_list_nth_data(widgets, guint(position)))) gtk_widget_destroy(widget);
        g_list_free(widgets);
    }
    return child;
}

void MenuNode::set_text(std::string text) {
    text_ = std::move(text);
    for (const View& view : views_)
        if (view.label) gtk_label_set_text(GTK_LABEL(view.label), text_.c_str());
}

void MenuNode::set_enabled(bool enabled) {
    enabled_ = enabled;
    for (const View& view : views_)
        if (view.label) gtk_widget_set_sensitive(view.widget, enabled);
}

// For nodes of kind check, as the views are cast without a test. gtk_check_menu_item_set_active
// emits "activate" on a widget whose state changes; without syncing_ that would come back as a
// click and send the page extra events.
void MenuNode::set_checked(bool checked) {
    checked_ = checked;
    syncing_ = true;
    for (const View& view : views_) gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(view.widget), checked);
    syncing_ = false;
}

// The old value is kept because GTK needs its key and modifiers to unbind it.
void MenuNode::set_accelerator(std::optional<menu_logic::Accelerator> accelerator) {
    auto old = std::exchange(accelerator_, std::move(accelerator));
    for (const View& view : views_) show_accelerator(view, old);
}

void MenuNode::set_icon(GPtr<GdkPixbuf> icon) {
    icon_ = std::move(icon);
    for (const View& view : views_)
        if (view.image) gtk_image_set_from_pixbuf(GTK_IMAGE(view.image), icon_.get());
}

bool MenuNode::holds(const MenuNode* other) const {
    if (other == this) return true;
    return std::ranges::any_of(children_, [&](const auto& child) { return child->holds(other); });
}

// Depth first, without testing this node itself: with equal ids, one nested in the first child
// wins over the second child.
std::shared_ptr<MenuNode> MenuNode::find(const std::string& item_id) const {
    for (const auto& child : children_) {
        if (child->id == item_id) return child;
        if (auto below = child->find(item_id)) return below;
    }
    return nullptr;
}

// Unbinds the old accelerator before showing and binding the new one. old is nullopt for a fresh
// view, which has nothing bound.
void MenuNode::show_accelerator(const View& view, const std::optional<menu_logic::Accelerator>& old) const {
    if (!view.label) return;
    if (view.accel && old) {
        auto [key, mods] = gdk_accelerator(*old);
        gtk_widget_remove_accelerator(view.widget, view.accel, key, mods);
    }
    std::optional<menu_logic::Accelerator> shown = accelerator_;
    if (kind_ == Kind::predefined) {
        // An empty shortcut, as for quit, fails to parse, and accelerator_ stays the one shown.
        auto shortcut = menu_logic::parse_accelerator(menu_logic::predefined_shortcut(predefined_));
        if (shortcut) shown = *shortcut;
    }
    if (!shown) {
        gtk_accel_label_set_accel(GTK_ACCEL_LABEL(view.label), 0, GdkModifierType(0));
        return;
    }
    auto [key, mods] = gdk_accelerator(*shown);
    gtk_accel_label_set_accel(GTK_ACCEL_LABEL(view.label), key, mods);
    // Predefined shortcuts are the webview's own keys: shown only.
    if (view.accel && accelerator_) gtk_widget_add_accelerator(view.widget, "activate", view.accel, key, mods, GTK_ACCEL_VISIBLE);
}

void MenuNode::on_activate(GtkMenuItem* item, gpointer self) {
    auto* node = static_cast<MenuNode*>(self);
    if (!node->syncing_) node->activated(GTK_WIDGET(item));
}

void MenuNode::activated(GtkWidget* widget) {
    if (kind_ == Kind::submenu) return;  // it opens its menu
    // The widget has flipped itself; the model and the item's other places follow.
    if (kind_ == Kind::check) set_checked(gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(widget)));
    if (kind_ == Kind::predefined) return run_predefined(widget);
    if (WindowHost* host = host_of(app_, widget))
        app_.deliver_to_page(host->label(), std::string(menu_logic::menu_event), Json(id));
}

// Looks the window up at the time of use, so an item shown in several windows acts on the one it
// was used in. Without a host nothing happens, not even quit.
void MenuNode::run_predefined(GtkWidget* widget) {
    WindowHost* host = host_of(app_, widget);
    if (!host) return;
    GtkWindow* window = host->window();
    const auto edit = [&](const char* command) { webkit_web_view_execute_editing_command(host->view(), command); };
    switch (predefined_) {
        case Predefined::separator: break;
        case Predefined::copy: edit(WEBKIT_EDITING_COMMAND_COPY); break;
        case Predefined::cut: edit(WEBKIT_EDITING_COMMAND_CUT); break;
        case Predefined::paste: edit(WEBKIT_EDITING_COMMAND_PASTE); break;
        case Predefined::select_all: edit(WEBKIT_EDITING_COMMAND_SELECT_ALL); break;
        case Predefined::undo: edit(WEBKIT_EDITING_COMMAND_UNDO); break;
        case Predefined::redo: edit(WEBKIT_EDITING_COMMAND_REDO); break;
        case Predefined::minimize: gtk_window_iconify(window); break;
        case Predefined::maximize:
            if (gtk_window_is_maximized(window))
                gtk_window_unmaximize(window);
            else
                gtk_window_maximize(window);
            break;
        case Predefined::fullscreen:
            if (window_in_state(window, GDK_WINDOW_STATE_FULLSCREEN))
                gtk_window_unfullscreen(window);
            else
                gtk_window_fullscreen(window);
            break;
        // Acts like the close button, so a "delete-event" handler can still keep the window open.
        case Predefined::close_window: gtk_window_close(window); break;
        case Predefined::quit: app_.app.exit(0); break;
        case Predefined::about:
            gtk_show_about_dialog(window, "program-name", app_.config.product_name.c_str(), "version",
                                  app_.config.version.c_str(), nullptr);
            break;
    }
}

// Drops just the record, since GTK is already destroying the widget. A view from fill is found by
// its shell, which is also its widget.
void MenuNode::on_destroy(GtkWidget* widget, gpointer self) {
    auto* node = static_cast<MenuNode*>(self);
    std::erase_if(node->views_, [&](const View& view) { return view.widget == widget; });
}

}  // namespace deskview::detail
