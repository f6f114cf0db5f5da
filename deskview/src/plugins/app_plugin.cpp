// The "app" group: what the running application says about itself.
#include "plugin_support.hpp"

namespace deskview::detail {
namespace {

void version(Invoke& call) { call.resolve(call.app().config().version); }
void name(Invoke& call) { call.resolve(call.app().config().product_name); }
void identifier(Invoke& call) { call.resolve(call.app().config().identifier); }
void deskview_version(Invoke& call) { call.resolve(std::string(framework_version())); }
// The program does not know which package format installed it.
void bundle_type(Invoke& call) { call.resolve(nullptr); }
void supports_multiple_windows(Invoke& call) { call.resolve(true); }

// Application-wide events of this kind (a system back button) do not exist on Linux: a listener
// can be registered and removed, and is never called, so nothing needs keeping. Both commands
// only check their argument.
void register_or_remove_listener(Invoke& call) {
    auto event = call.arg_string("event");
    if (!event) return call.reject(event.error());
    call.resolve(nullptr);
}

const CommandTable commands{
    {"version", version},
    {"name", name},
    {"identifier", identifier},
    {"deskview_version", deskview_version},
    {"bundle_type", bundle_type},
    {"supports_multiple_windows", supports_multiple_windows},
    {"register_listener", register_or_remove_listener},
    {"remove_listener", register_or_remove_listener},
};

}  // namespace

void register_app_plugin(PluginRegistry& registry) { registry.add("app", table_handler(commands)); }

}  // namespace deskview::detail
