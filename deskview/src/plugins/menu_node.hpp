// One menu or menu item of the menu group, and the GTK widgets that show it. A node may be shown in
// several places at once (the bars of several windows, a popup): each place has a widget of its own,
// and every change reaches all of them. Main thread only.
#pragma once
#include <gtk/gtk.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gobject_ptr.hpp"
#include "menu_logic.hpp"

namespace deskview::detail {

struct AppImpl;

class MenuNode {
public:
    MenuNode(AppImpl& app, const menu_logic::ItemSpec& spec, GPtr<GdkPixbuf> icon);
    ~MenuNode();
    MenuNode(const MenuNode&) = delete;
    MenuNode& operator=(const MenuNode&) = delete;

    std::uint64_t rid = 0;  // its resource id, set once it is in the table
    std::string id;
    menu_logic::Kind kind() const { return kind_; }
    menu_logic::Predefined predefined() const { return predefined_; }
    const std::string& text() const { return text_; }
    bool enabled() const { return enabled_; }
    bool checked() const { return checked_; }
    const std::vector<std::shared_ptr<MenuNode>>& children() const { return children_; }

    // A new widget for this item (not a menu), with widgets for everything below it; accelerators go
    // into accel when given (a window's bar), else they are only shown (a popup).
    GtkWidget* build(GtkAccelGroup* accel);
    // Shows a menu's items in shell (a GtkMenuBar or a GtkMenu of its own).
    void fill(GtkWidget* shell, GtkAccelGroup* accel);

    void insert(std::size_t position, std::shared_ptr<MenuNode> child);
    std::shared_ptr<MenuNode> remove_at(std::size_t position);
    void set_text(std::string text);
    void set_enabled(bool enabled);
    void set_checked(bool checked);
    void set_accelerator(std::optional<menu_logic::Accelerator> accelerator);
    void set_icon(GPtr<GdkPixbuf> icon);

    // Whether other is this node or lies anywhere below it.
    bool holds(const MenuNode* other) const;
    // The first item with that id below this node, depth first.
    std::shared_ptr<MenuNode> find(const std::string& item_id) const;

private:
    struct View {
        GtkWidget* widget;         // the item, or for a menu the shell it fills
        GtkWidget* shell;          // where the children's widgets go (menus and submenus)
        GtkAccelGroup* accel;      // the window bar's group, or nullptr
        GtkWidget* label;          // a GtkAccelLabel, or nullptr
        GtkWidget* image;          // icon items
    };
    void show_accelerator(const View& view, const std::optional<menu_logic::Accelerator>& old) const;
    void activated(GtkWidget* widget);
    void run_predefined(GtkWidget* widget);

    static void on_activate(GtkMenuItem* item, gpointer self);
    static void on_destroy(GtkWidget* widget, gpointer self);

    AppImpl& app_;
    menu_logic::Kind kind_;
    menu_logic::Predefined predefined_;
    std::string text_;
    bool enabled_;
    bool checked_;
    std::optional<menu_logic::Accelerator> accelerator_;
    GPtr<GdkPixbuf> icon_;
    std::vector<std::shared_ptr<MenuNode>> children_;
    std::vector<View> views_;
    bool syncing_ = false;  // while the check state of the views is set to the model's
};

// A menu-sized picture (16 pixels high at most) from RGBA pixels.
GPtr<GdkPixbuf> menu_icon(std::uint32_t width, std::uint32_t height, const std::vector<std::uint8_t>& rgba);

}  // namespace deskview::detail
