// Loaded by WebKit into every web process of the app. It gives each frame the IPC channel
// window.__DESKVIEW_CHANNEL__(message, on_reply, on_error) and carries a call to the app with the
// identity of the document that made it, taken here at the moment of the call and never from page
// script: the address of a main-frame document and its token, which the app got when that document
// was made (a frame's call carries neither). A call without the run's invoke key, or
// from a document its frame no longer shows, is dropped here, before any reply object exists, and
// nothing of it is kept.
#include <webkit2/webkit-web-extension.h>

#include <memory>
#include <string>

#include "call_message.hpp"
#include "web_process_messages.hpp"

namespace {

using namespace deskview::detail;

std::string* invoke_key = nullptr;  // set once at start-up, lives as long as the process

// What a channel function was made for: its frame and page, held weakly so that a function kept by
// some script cannot keep them alive, and, in the main frame, the token of its document. The token
// lives only here and in the app: page script never sees it.
struct ChannelTarget {
    GWeakRef frame;
    GWeakRef page;
    std::string token;
};

void free_target(gpointer data) {
    auto* target = static_cast<ChannelTarget*>(data);
    g_weak_ref_clear(&target->frame);
    g_weak_ref_clear(&target->page);
    delete target;
}

template <class T>
struct Unref {
    void operator()(T* object) const { g_object_unref(object); }
};
template <class T>
using Owned = std::unique_ptr<T, Unref<T>>;

// A valid call waiting for the app's answer: the page API's two functions.
struct PendingCall {
    Owned<JSCValue> on_reply;
    Owned<JSCValue> on_error;
};

void call_with_text(JSCValue* function, const char* text) {
    JSCValue* result = jsc_value_function_call(function, G_TYPE_STRING, text, G_TYPE_NONE);
    if (result) g_object_unref(result);
}

void on_answer(GObject* page, GAsyncResult* result, gpointer data) {
    std::unique_ptr<PendingCall> call(static_cast<PendingCall*>(data));
    GError* error = nullptr;
    WebKitUserMessage* reply = webkit_web_page_send_message_to_view_finish(WEBKIT_WEB_PAGE(page), result, &error);
    if (!reply) {
        call_with_text(call->on_error.get(), error ? error->message : "no answer");
        g_clear_error(&error);
        return;
    }
    GVariant* parameters = webkit_user_message_get_parameters(reply);
    if (parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE_STRING))
        call_with_text(call->on_reply.get(), g_variant_get_string(parameters, nullptr));
    else
        call_with_text(call->on_error.get(), "no answer");
    g_object_unref(reply);
}

// Forged calls of one page: the first few are reported one by one, then at every power of two, so
// that a page cannot flood the app's log.
void report_forged(WebKitWebPage* page, const std::string& command) {
    auto* count = static_cast<guint64*>(g_object_get_data(G_OBJECT(page), "deskview-forged"));
    if (!count) {
        count = g_new0(guint64, 1);
        g_object_set_data_full(G_OBJECT(page), "deskview-forged", count, g_free);
    }
    const guint64 n = ++*count;
    if (n > forged_reported_singly && (n & (n - 1)) != 0) return;
    GVariant* parameters = g_variant_new("(st)", loggable_command(command).c_str(), n);
    webkit_web_page_send_message_to_view(page, webkit_user_message_new(forged_message_name, parameters), nullptr,
                                         nullptr, nullptr);
}

// The address of the document the main frame shows: the document's own, which page script can change
// only within its origin (history.pushState). The frame's address (webkit_frame_get_uri) will not do:
// it names a load as soon as it starts, while the old document still runs.
std::string shown_document_address(WebKitWebPage* page) {
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    WebKitDOMDocument* document = webkit_web_page_get_dom_document(page);
    char* url = document ? webkit_dom_document_get_url(document) : nullptr;
    G_GNUC_END_IGNORE_DEPRECATIONS
    std::string out = url ? url : "";
    g_free(url);
    return out;
}

std::string string_of(JSCValue* value) {
    if (!jsc_value_is_string(value)) return {};
    char* text = jsc_value_to_string(value);
    std::string out = text ? text : "";
    g_free(text);
    return out;
}

// The channel function. Runs on the web process's main thread, inside the script that called it.
void post(JSCValue* message, JSCValue* on_reply, JSCValue* on_error, gpointer data) {
    auto* target = static_cast<ChannelTarget*>(data);
    Owned<WebKitFrame> frame(static_cast<WebKitFrame*>(g_weak_ref_get(&target->frame)));
    Owned<WebKitWebPage> page(static_cast<WebKitWebPage*>(g_weak_ref_get(&target->page)));
    if (!frame || !page) return;

    std::string text = string_of(message);
    const CallMessage call = parse_call_message(text);
    if (!invoke_key_matches(*invoke_key, call.key)) {
        report_forged(page.get(), call.command);
        return;
    }
    // The function belongs to the document it was made for: the script context that runs it. When
    // that is no longer the context of its frame, the document was replaced (or kept for Back, or
    // its frame is gone) and is nobody the app answers.
    JSCContext* calling = jsc_context_get_current();
    Owned<JSCContext> shown(webkit_frame_get_js_context_for_script_world(frame.get(), webkit_script_world_get_default()));
    if (!calling || calling != shown.get()) return;
    if (!jsc_value_is_function(on_reply) || !jsc_value_is_function(on_error)) return;

    const std::string address = webkit_frame_is_main_frame(frame.get()) ? shown_document_address(page.get()) : std::string();
    GVariant* parameters = g_variant_new("(sss)", address.c_str(), target->token.c_str(), text.c_str());
    auto* pending = new PendingCall{Owned<JSCValue>(JSC_VALUE(g_object_ref(on_reply))),
                                    Owned<JSCValue>(JSC_VALUE(g_object_ref(on_error)))};
    webkit_web_page_send_message_to_view(page.get(), webkit_user_message_new(call_message_name, parameters), nullptr,
                                         on_answer, pending);
}

// A new window object: a new document in the frame. A main-frame document gets its token here and
// the app hears of it now, before any script of the document runs. The page's messages reach the
// app in the order they are sent, so the announcement comes before the document's first call; from
// then on the app takes calls of every older document as no top document's, whichever web process
// they come from.
void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer) {
    Owned<JSCContext> context(webkit_frame_get_js_context_for_script_world(frame, world));
    auto* target = new ChannelTarget;
    g_weak_ref_init(&target->frame, frame);
    g_weak_ref_init(&target->page, page);
    if (webkit_frame_is_main_frame(frame)) {
        target->token = make_document_token();
        webkit_web_page_send_message_to_view(
            page, webkit_user_message_new(document_message_name, g_variant_new_string(target->token.c_str())), nullptr,
            nullptr, nullptr);
    }
    Owned<JSCValue> function(jsc_value_new_function(context.get(), nullptr, G_CALLBACK(post), target, free_target,
                                                    G_TYPE_NONE, 3, JSC_TYPE_VALUE, JSC_TYPE_VALUE, JSC_TYPE_VALUE));
    Owned<JSCValue> global(jsc_context_get_global_object(context.get()));
    jsc_value_object_define_property_data(global.get(), channel_global, JSC_VALUE_PROPERTY_CONFIGURABLE, function.get());
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize_with_user_data(WebKitWebExtension*, const GVariant* data) {
    auto* variant = const_cast<GVariant*>(data);
    invoke_key = new std::string(variant && g_variant_is_of_type(variant, G_VARIANT_TYPE_STRING)
                                     ? g_variant_get_string(variant, nullptr)
                                     : "");
    g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(on_window_object_cleared),
                     nullptr);
}
