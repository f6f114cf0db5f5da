#include "main/open_window.hpp"

#include "deskview/app.hpp"
#include "deskview/invoke.hpp"
#include "deskview/url.hpp"
#include "main/own_page.hpp"
#include "main/page_scripts.hpp"
#include "main/start_address.hpp"
#include "main/window_rules.hpp"

void torvi_open_window(deskview::Invoke& call) {
    deskview::App& app = call.app();
    const auto address = call.arg_string("url");
    if (!address) return call.reject(address.error());
    const auto width = call.arg_opt_number("width");
    if (!width) return call.reject(width.error());
    const auto height = call.arg_opt_number("height");
    if (!height) return call.reject(height.error());
    const auto label_arg = call.arg_opt_string("label");
    if (!label_arg) return call.reject(label_arg.error());
    const auto title = call.arg_opt_string("title");
    if (!title) return call.reject(title.error());

    const auto panel = deskview::url::parse(panel_address());
    if (!panel) return call.reject("torvi_open_window: no panel address");
    const auto target = deskview::url::parse(*address);
    if (!target) return call.reject("torvi_open_window: bad address");
    if (!on_panel_host(*target, *panel))
        return call.reject("torvi_open_window: foreign host refused");

    const std::string label = secondary_window_label(*label_arg);
    if (const auto existing = app.get_window(label)) {
        (void)existing->show();
        (void)existing->set_focus();
        return call.resolve(nullptr);
    }

    deskview::WindowOptions options;
    options.label = label;
    options.address = deskview::WindowAddress::web(target->serialize());
    options.title = default_window_title(*title);
    options.inner_size = new_window_size(*width, *height);
    options.focused = true;
    options.initialization_script = secondary_window_script(panel->serialize(), page_script_text());
    const auto created = app.create_window(std::move(options));
    if (!created) return call.reject(created.error());
    (void)created->set_focus();
    call.resolve(nullptr);
}
