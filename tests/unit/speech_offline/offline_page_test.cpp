/*
 * Pins down the offline page from error to HTML: the status number for a load error or a set of
 * certificate flags, the escaping of text for markup and for a script string, and the filled
 * template. Errors are built by hand in the GLib, libsoup and WebKit domains, so no page has to be
 * loaded. The page itself is searched for fragments instead of compared whole, which leaves the
 * rest of the template free to change.
 */
#include <gtest/gtest.h>

#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <string>

#include "main/offline_error_status.hpp"
#include "main/offline_page_text.hpp"

namespace {

// Counts matches that do not overlap: "aa" occurs twice in "aaaa". The part must not be empty, or
// the search would find the same position forever.
std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

}  // namespace

// Codes are only unique within their domain, so both must match. The last row shows it: the code
// for a refused connection gives 12 under G_IO_ERROR but 0 under an unknown domain. 0 is also the
// answer for the general FAILED codes.
TEST(OfflineErrorStatus, TableOfLoadErrors) {
    const struct {
        GQuark domain;
        int code;
        int status;
    } cases[] = {
        {G_RESOLVER_ERROR, G_RESOLVER_ERROR_NOT_FOUND, 13},
        {G_IO_ERROR, G_IO_ERROR_HOST_NOT_FOUND, 13},
        {G_IO_ERROR, G_IO_ERROR_CONNECTION_REFUSED, 12},
        {G_IO_ERROR, G_IO_ERROR_TIMED_OUT, 7},
        {G_IO_ERROR, G_IO_ERROR_CONNECTION_CLOSED, 10},
        {G_IO_ERROR, G_IO_ERROR_NOT_CONNECTED, 11},
        {G_IO_ERROR, G_IO_ERROR_NETWORK_UNREACHABLE, 6},
        {G_IO_ERROR, G_IO_ERROR_CANCELLED, 14},
        {G_IO_ERROR, G_IO_ERROR_FAILED, 0},
        {G_TLS_ERROR, G_TLS_ERROR_BAD_CERTIFICATE, 5},
        {G_TLS_ERROR, G_TLS_ERROR_CERTIFICATE_REQUIRED, 3},
        {SOUP_SESSION_ERROR, SOUP_SESSION_ERROR_PARSING, 8},
        {SOUP_SESSION_ERROR, SOUP_SESSION_ERROR_TOO_MANY_REDIRECTS, 15},
        {WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED, 14},
        {WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_FAILED, 0},
        {WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE, 14},
        {WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_CANNOT_SHOW_URI, 14},
        {WEBKIT_PLUGIN_ERROR, WEBKIT_PLUGIN_ERROR_WILL_HANDLE_LOAD, 14},
        {g_quark_from_static_string("some-other-error-quark"), G_IO_ERROR_CONNECTION_REFUSED, 0},
    };
    for (const auto& c : cases) {
        GError* error = g_error_new_literal(c.domain, c.code, "x");
        EXPECT_EQ(offline_error_status(error), c.status) << g_quark_to_string(c.domain) << " " << c.code;
        g_error_free(error);
    }
    // No error at all is accepted too and gives 0.
    EXPECT_EQ(offline_error_status(nullptr), 0);
}

// Several flags can be set at once, and a wrong identity wins: together with an expired
// certificate it gives 1, not 2. An empty set still gives 5.
TEST(OfflineErrorStatus, CertificateFlags) {
    const struct {
        int flags;
        int status;
    } cases[] = {
        {G_TLS_CERTIFICATE_BAD_IDENTITY, 1},
        {G_TLS_CERTIFICATE_BAD_IDENTITY | G_TLS_CERTIFICATE_EXPIRED, 1},
        {G_TLS_CERTIFICATE_EXPIRED, 2},
        {G_TLS_CERTIFICATE_NOT_ACTIVATED, 2},
        {G_TLS_CERTIFICATE_REVOKED, 4},
        {G_TLS_CERTIFICATE_UNKNOWN_CA, 5},
        {G_TLS_CERTIFICATE_INSECURE | G_TLS_CERTIFICATE_GENERIC_ERROR, 5},
        {0, 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(offline_tls_status(static_cast<GTlsCertificateFlags>(c.flags)), c.status) << c.flags;
}

TEST(OfflinePageText, HtmlEscapingAndScriptLiteral) {
    // Text that is already escaped is escaped again, so "&amp;" becomes "&amp;amp;" and shows up
    // as it was written. The single quote stays as it is.
    EXPECT_EQ(html_escape("a&b<c>d\"e'f &amp;"), "a&amp;b&lt;c&gt;d&quot;e'f &amp;amp;");
    const struct {
        const char* text;
        const char* literal;
    } cases[] = {
        {"https://a.test/app/m?x=1&y=2", R"("https://a.test/app/m?x=1\u0026y=2")"},
        {"q\"s'b\\", R"("q\"s\'b\\")"},
        {"</script><!--", R"("\u003c/script\u003e\u003c!--")"},
        {"a\nb\rc\td\x01" "e\x7f", R"("a\u000ab\u000dc\u0009d\u0001e\u007f")"},
        {"\xC2\x85|\xE2\x80\xA8|\xE2\x80\xA9", R"("\u0085|\u2028|\u2029")"},
        {"\xD9\x85\xF0\x9F\x93\xA1", "\"\xD9\x85\xF0\x9F\x93\xA1\""},
        {"a\xFF" "b", R"("a\ufffdb")"},
        {"", R"("")"},
    };
    for (const auto& c : cases) EXPECT_EQ(script_string_literal(c.text), c.literal) << c.text;
}

// The title goes into markup and the address into a script string, so the same characters must
// come out escaped in two different ways.
TEST(OfflinePageText, PageFilledFromTheTemplate) {
    const OfflinePageHook hook{"<b>&\"T\"", "https://app.test/app/m?a=1&b=\"</script>"};
    const std::string page = offline_page_html(hook, 12);
    const std::string title = "&lt;b&gt;&amp;&quot;T&quot;";
    EXPECT_NE(page.find("<title>" + title + "</title>"), std::string::npos);
    EXPECT_NE(page.find("<h1>" + title + "</h1>"), std::string::npos);
    EXPECT_NE(page.find("<small>کدِ خطا · error 12</small>"), std::string::npos);
    EXPECT_NE(page.find(R"(var U = "https://app.test/app/m?a=1\u0026b=\"\u003c/script\u003e";)"), std::string::npos);
    // The one match is the template's own closing tag; the one inside the address has been
    // escaped.
    EXPECT_EQ(count(page, "</script>"), 1u);
    EXPECT_EQ(page.find("{{"), std::string::npos);
    EXPECT_NE(page.find("<html lang=\"fa\" dir=\"rtl\">"), std::string::npos);
    EXPECT_NE(page.find("<button id=\"r\">دوباره بکوش · Retry</button>"), std::string::npos);

    // A negative status is printed with its sign.
    EXPECT_NE(offline_page_html({"Morvane", "x"}, -3).find("<small>کدِ خطا · error -3</small>"), std::string::npos);
    // A value that looks like a placeholder is not filled again.
    EXPECT_NE(offline_page_html({"{{retry}}", "x"}, 0).find("<h1>{{retry}}</h1>"), std::string::npos);
}
