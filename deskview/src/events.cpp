// The "event" command group: the page API's listen, unlisten and emit.
#include "app_impl.hpp"
#include "plugin.hpp"

namespace deskview::detail {

namespace {

bool handle_event_command(std::string_view command, Invoke& call) {
    AppImpl& app = call.app().impl();
    auto event = call.arg_string("event");
    if (command == "listen") {
        auto handler = call.arg_u64("handler");
        if (!event) return call.reject(event.error()), true;
        if (!handler) return call.reject(handler.error()), true;
        app.events.add_page_listener(call.window().label(), *event, *handler);
        call.resolve(*handler);
        return true;
    }
    if (command == "unlisten") {
        auto id = call.arg_u64("eventId");
        if (!event) return call.reject(event.error()), true;
        if (!id) return call.reject(id.error()), true;
        app.events.remove_page_listener(call.window().label(), *event, *id);
        call.resolve(nullptr);
        return true;
    }
    if (command == "emit") {
        if (!event) return call.reject(event.error()), true;
        auto payload = call.arg_json("payload");
        call.app().emit(*event, payload ? std::move(*payload) : Json());
        call.resolve(nullptr);
        return true;
    }
    return false;
}

}  // namespace

void register_event_plugin(PluginRegistry& registry) { registry.add("event", handle_event_command); }

}  // namespace deskview::detail
