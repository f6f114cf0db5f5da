#include "ipc.hpp"

#include <cstdio>
#include <memory>

#include "app_impl.hpp"
#include "call_message.hpp"
#include "resolver.hpp"
#include "window_host.hpp"

namespace deskview::detail {

namespace {

// The reply of one message and the script context it came from; released on the main thread.
struct ReplyHandle {
    std::unique_ptr<ReplyRef> reply;
    GPtr<JSCContext> context;
};

class ReplyResolver final : public Resolver {
public:
    ReplyResolver(AppImpl& app, std::unique_ptr<ReplyHandle> handle) : app_(app), handle_(std::move(handle)) {}

    ~ReplyResolver() override {
        if (handle_) on_main(std::nullopt);
    }

    void deliver(std::string reply) override { on_main(std::move(reply)); }

private:
    // Sends the reply, if any, and releases the WebKit objects on the main thread; once the loop is
    // gone they are left alone, never released off the main thread.
    void on_main(std::optional<std::string> reply) {
        auto handle = std::shared_ptr<ReplyHandle>(handle_.release());
        auto send = [handle, text = std::move(reply)] {
            if (!text) return;
            JSCValue* value = jsc_value_new_string(handle->context.get(), text->c_str());
            webkit_script_message_reply_return_value(handle->reply->get(), value);
            g_object_unref(value);
        };
        if (app_.on_main_thread())
            send();
        else if (!app_.main_queue.post(std::move(send)))
            new std::shared_ptr<ReplyHandle>(handle);
    }

    AppImpl& app_;
    std::unique_ptr<ReplyHandle> handle_;
};

// The message's text as UTF-8; empty for a message that is no string.
std::string message_text(JSCValue* message) {
    if (!jsc_value_is_string(message)) return {};
    GBytes* bytes = jsc_value_to_string_as_bytes(message);
    if (!bytes) return {};
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    std::string text(data ? data : "", size);
    g_bytes_unref(bytes);
    return text;
}

}  // namespace

void receive_call(AppImpl& app, WindowHost& host, JSCValue* message, WebKitScriptMessageReply* reply) {
    const std::string text = message_text(message);
    const CallMessage call_message = parse_call_message(text);

    if (!invoke_key_matches(app.invoke_key, call_message.key)) {
        std::fprintf(stderr, "[deskview] call of \"%s\" from window %s dropped: invalid invoke key\n",
                     loggable_command(call_message.command).c_str(), host.label().c_str());
        host.keep_unanswered(std::make_unique<ReplyRef>(reply));
        return;
    }

    auto handle = std::make_unique<ReplyHandle>();
    handle->reply = std::make_unique<ReplyRef>(reply);
    handle->context = GPtr<JSCContext>::retain(jsc_value_get_context(message));
    auto resolver = std::make_shared<ReplyResolver>(app, std::move(handle));

    auto payload = decode_payload(call_message);
    Invoke call(Window(&app.app, host.label()), call_message.command,
                payload ? std::move(*payload) : std::variant<Json, Bytes>{Json()}, resolver);

    Caller caller;
    caller.url = host.current_url();
    caller.local = is_local_address(caller.url);
    caller.window_label = host.label();
    caller.webview_label = host.label();
    dispatch_call(app, caller, std::move(call), payload ? std::nullopt : std::optional(payload.error()));
}

void dispatch_call(AppImpl& app, const Caller& caller, Invoke call, std::optional<std::string> payload_error) {
    const std::string key = call.command();
    if (auto refusal = app.config.permissions.check(key, caller)) {
        call.reject(*refusal);
        return;
    }
    if (payload_error) {
        call.reject(*payload_error);
        return;
    }
    if (auto plugin = split_plugin_key(key)) {
        const PluginHandler* handler = app.plugins.find(plugin->plugin);
        if (!handler) {
            call.reject("plugin " + std::string(plugin->plugin) + " not found");
            return;
        }
        if (!(*handler)(plugin->command, call)) call.reject("Command " + key + " not found");
        return;
    }
    if (!app.config.invoke_handler || !app.config.invoke_handler(call)) call.reject("Command " + key + " not found");
}

}  // namespace deskview::detail
