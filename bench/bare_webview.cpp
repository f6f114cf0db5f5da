// The bare program the start-up benchmark compares against: one GTK window with one WebKitGTK webview,
// nothing of the framework. It loads an address and prints "loaded" on stdout at the first finished
// load.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Bench {
    bool loaded = false;
};

// WebKit emits load-changed at several stages of each load, and a page can load again later. The
// flag, which lives in main's frame until gtk_main returns, limits the output to one line.
void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    auto* bench = static_cast<Bench*>(data);
    if (event == WEBKIT_LOAD_FINISHED && !bench->loaded) {
        bench->loaded = true;
        std::printf("loaded\n");
        // stdout is fully buffered when it is a pipe and the program keeps running after this, so
        // without the flush a waiting reader would not see the line.
        std::fflush(stdout);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // The same environment switches the shell sets for itself.
    setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", 0);
    // The final 0 keeps a value the caller has already exported. Both are set before GTK and
    // WebKit start, so the web processes inherit them.
    setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 0);
    gtk_init(&argc, &argv);

    const char* address = nullptr;
    const char* trust = nullptr;
    Bench bench;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--trust") && i + 1 < argc) trust = argv[++i];
        else address = argv[i];
    }
    if (!address) {
        std::fprintf(stderr, "usage: bare_webview [--trust CERT.pem] ADDRESS\n");
        return 2;
    }

    WebKitWebContext* context = webkit_web_context_get_default();
    if (trust) {
        GError* error = nullptr;
        GTlsCertificate* cert = g_tls_certificate_new_from_file(trust, &error);
        if (!cert) {
            std::fprintf(stderr, "bare_webview: %s\n", error->message);
            return 2;
        }
        // The exception is tied to the host name, and it must be in place before the load below
        // begins.
        for (const char* host : {"localhost", "127.0.0.1"})
            webkit_web_context_allow_tls_certificate_for_host(context, cert, host);
        g_object_unref(cert);
    }

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
    gtk_window_set_title(GTK_WINDOW(window), "bare webview");
    gtk_window_maximize(GTK_WINDOW(window));
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

    // The context can only be given at construction, hence g_object_new with the property.
    GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, nullptr));
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), &bench);
    gtk_container_add(GTK_CONTAINER(window), view);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), address);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
