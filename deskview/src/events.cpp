// The "event" command group: the page API's listen, unlisten and emit, and emit_to one window.
#include "app_impl.hpp"
#include "plugin.hpp"

namespace deskview::detail {

namespace {

// The first argument error of the call, if any.
std::optional<std::string> first_error(const auto&... results) {
    for (const std::string* error : {(results ? nullptr : &results.error())...})
        if (error) return *error;
    return std::nullopt;
}

bool handle_event_command(std::string_view command, Invoke& call) {
    AppImpl& app = call.app().impl();
    const std::string& window = call.window().label();
    auto event = call.arg_string("event");
    if (command == "listen") {
        auto handler = call.arg_u64("handler");
        if (auto error = first_error(event, handler)) {
            call.reject(*error);
        } else {
            app.events.add_page_listener(window, *event, *handler);
            call.resolve(*handler);
        }
        return true;
    }
    if (command == "unlisten") {
        auto id = call.arg_u64("eventId");
        if (auto error = first_error(event, id)) {
            call.reject(*error);
        } else {
            app.events.remove_page_listener(window, *event, *id);
            call.resolve(nullptr);
        }
        return true;
    }
    if (command == "emit") {
        if (!event) {
            call.reject(event.error());
        } else {
            auto payload = call.arg_json("payload");
            call.app().emit(*event, payload ? std::move(*payload) : Json());
            call.resolve(nullptr);
        }
        return true;
    }
    if (command == "emit_to") {
        // To the listeners of the page in the window labelled "target" only; an event for a window
        // that does not exist reaches nobody.
        auto target = call.arg_string("target");
        if (auto error = first_error(event, target)) {
            call.reject(*error);
        } else {
            auto payload = call.arg_json("payload");
            app.deliver_to_page(*target, *event, payload ? *payload : Json());
            call.resolve(nullptr);
        }
        return true;
    }
    return false;
}

}  // namespace

void register_event_plugin(PluginRegistry& registry) { registry.add("event", handle_event_command); }

}  // namespace deskview::detail
