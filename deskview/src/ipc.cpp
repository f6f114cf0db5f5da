/*
 * Takes user messages from the web process, sorts them by name and turns a call into an Invoke
 * plus a Caller that describes the document behind it. dispatch_call then checks permissions and
 * picks a plugin or the app's handler. The answer travels back through ReplyResolver, which may be
 * used from another thread and posts to the main queue in that case. Document messages update the
 * token that later calls are compared with.
 */
#include "ipc.hpp"

#include <cstdio>
#include <memory>

#include "app_impl.hpp"
#include "call_message.hpp"
#include "resolver.hpp"
#include "web_process_messages.hpp"
#include "window_host.hpp"

namespace deskview::detail {

namespace {

// Answers through the user message the call came in; the message is released on the main thread.
// Once the loop is gone it is left alone, never released off the main thread.
class ReplyResolver final : public Resolver {
public:
    ReplyResolver(AppImpl& app, GPtr<WebKitUserMessage> message) : app_(app), message_(std::move(message)) {}

    // message_ is empty once deliver has moved it out, so this acts just for a message that got no
    // reply, and sends none.
    ~ReplyResolver() override {
        if (message_) on_main(std::nullopt);
    }

    void deliver(std::string reply) override { on_main(std::move(reply)); }

private:
    // Moves message_ out, so it can serve one reply; Invoke calls deliver only after claim()
    // succeeds.
    void on_main(std::optional<std::string> reply) {
        auto message = std::make_shared<GPtr<WebKitUserMessage>>(std::move(message_));
        auto send = [message, text = std::move(reply)] {
            if (!text) return;
            webkit_user_message_send_reply(message->get(),
                                           webkit_user_message_new(call_message_name, g_variant_new_string(text->c_str())));
        };
        // A refused post destroys its closure. The shared_ptr put on the heap then keeps the count
        // above zero, so the reference is not dropped on this thread.
        if (app_.on_main_thread())
            send();
        else if (!app_.main_queue.post(std::move(send)))
            new std::shared_ptr<GPtr<WebKitUserMessage>>(message);
    }

    AppImpl& app_;
    GPtr<WebKitUserMessage> message_;
};

void receive_call(AppImpl& app, WindowHost& host, WebKitUserMessage* message) {
    GVariant* parameters = webkit_user_message_get_parameters(message);
    // The type is tested first because g_variant_get requires a format that matches the value.
    if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(sss)"))) return;
    const char* address = nullptr;
    const char* token = nullptr;
    const char* text = nullptr;
    // "&s" borrows the strings from the variant: nothing to free, but they last no longer than the
    // message's parameters.
    g_variant_get(parameters, "(&s&s&s)", &address, &token, &text);
    const CallMessage call_message = parse_call_message(text);
    // The extension sends only calls with the run's key; a message without it came from elsewhere.
    if (!invoke_key_matches(app.invoke_key, call_message.key)) return;

    // The resolver needs its own reference, since a handler may answer long after this function
    // has returned.
    auto resolver = std::make_shared<ReplyResolver>(app, GPtr<WebKitUserMessage>::retain(message));
    auto payload = decode_payload(call_message);
    // An undecodable payload becomes null JSON here and its error goes to dispatch_call
    // separately. Moving *payload out leaves payload still holding a value, so the later test of
    // it stays correct.
    Invoke call(Window(&app.app, host.label()), call_message.command,
                payload ? std::move(*payload) : std::variant<Json, Bytes>{Json()}, resolver, address);

    Caller caller;
    caller.url = address;
    caller.local = is_local_address(caller.url);
    // Only a main-frame document has a token; one that is no longer the one announced last is no top
    // document either.
    caller.top_document = host.top_document().is(token);
    // The host has one label, so rules about windows and rules about webviews see the same name.
    caller.window_label = host.label();
    caller.webview_label = host.label();
    dispatch_call(app, caller, std::move(call), payload ? std::nullopt : std::optional(payload.error()));
}

void note_document(WindowHost& host, WebKitUserMessage* message) {
    GVariant* parameters = webkit_user_message_get_parameters(message);
    if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE_STRING)) return;
    host.top_document().shown(g_variant_get_string(parameters, nullptr));
}

void log_forged(WindowHost& host, WebKitUserMessage* message) {
    GVariant* parameters = webkit_user_message_get_parameters(message);
    if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(st)"))) return;
    const char* command = nullptr;
    // Must be exactly 64 bits wide: g_variant_get writes a "t" through an untyped pointer.
    guint64 count = 0;
    g_variant_get(parameters, "(&st)", &command, &count);
    // The extension bounds the reports of one page; the window bounds them across its pages.
    if (host.note_forged_call())
        std::fprintf(stderr, "[deskview] call of \"%s\" from window %s dropped: invalid invoke key\n",
                     loggable_command(command).c_str(), host.label().c_str());
    else if (count > forged_reported_singly)
        std::fprintf(stderr, "[deskview] %llu calls from window %s dropped so far: invalid invoke key\n",
                     static_cast<unsigned long long>(count), host.label().c_str());
}

}  // namespace

// The name alone decides the result: a known message with malformed parameters is ignored, yet
// still gives true.
bool receive_message(AppImpl& app, WindowHost& host, WebKitUserMessage* message) {
    const std::string_view name = webkit_user_message_get_name(message);
    if (name == call_message_name)
        receive_call(app, host, message);
    else if (name == document_message_name)
        note_document(host, message);
    else if (name == forged_message_name)
        log_forged(host, message);
    else
        return false;
    return true;
}

// Owns the call. A handler that gives true without answering or moving it out leaves it to be
// destroyed here, which rejects it.
void dispatch_call(AppImpl& app, const Caller& caller, Invoke call, std::optional<std::string> payload_error) {
    // Copied because a handler may move the Invoke away, and the "not found" texts below still
    // need the key.
    const std::string key = call.command();
    // The check sees the whole key, such as "plugin:event|listen", before it is split, and a
    // refused caller does not learn whether the command exists.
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
