#include <curl/curl.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>

#include "shared_signin/net.hpp"
#include "shared_signin/testing.hpp"

namespace shared_signin {
namespace {

using namespace std::chrono;
constexpr char user_agent[] = "TorviDesktop-Signin/0.1.0";

struct CurlEasyFree {
    void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
struct CurlMultiFree {
    void operator()(CURLM* h) const { curl_multi_cleanup(h); }
};
struct CurlListFree {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// A header value carries no control character but horizontal tab.
bool is_header_value(std::string_view text) {
    for (unsigned char c : text)
        if ((c < 0x20 && c != '\t') || c == 0x7F) return false;
    return true;
}

std::string read_file(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The state of one transfer, seen by curl's callbacks.
struct Transfer {
    CURL* easy = nullptr;
    bool read_body = true;
    bool headers_done = false;
    bool reading_body = false;
    long status = 0;
    steady_clock::time_point headers_at;
    std::string body;
};

size_t on_header(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const size_t n = size * count;
    const std::string_view line(data, n);
    if (line != "\r\n" && line != "\n") return n;
    long status = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    if (status >= 100 && status < 200) return n;  // an interim reply; the final one follows
    t.status = status;
    t.headers_done = true;
    t.headers_at = steady_clock::now();
    // Only a 2xx body is read; any other reply is discarded unread.
    if (!t.read_body || status < 200 || status > 299) return 0;
    t.reading_body = true;
    return n;
}

// A body beyond this is no reply of the platform's; the transfer ends rather than the memory growing.
constexpr std::size_t max_body_bytes = 64 * 1024;

size_t on_body(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const size_t n = size * count;
    if (n > max_body_bytes - t.body.size()) return 0;  // fewer bytes taken than given: the transfer fails
    t.body.append(data, n);
    return n;
}

std::once_flag curl_ready;

}  // namespace

struct HttpClient::Impl {
    Platform platform;
    HttpTimeouts timeouts;
    std::unique_ptr<CURL, CurlEasyFree> easy;
    std::unique_ptr<CURLM, CurlMultiFree> multi;
    bool fallback = false;  // the settings could not be applied: curl's defaults with a 30 s bound

    // Made on the first request, so that a context that sends nothing costs nothing.
    bool ready() {
        if (easy) return true;
        std::call_once(curl_ready, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
        easy.reset(curl_easy_init());
        multi.reset(curl_multi_init());
        if (!easy || !multi) return false;
        if (!configure()) {
            curl_easy_reset(easy.get());
            fallback = true;
            curl_easy_setopt(easy.get(), CURLOPT_NOSIGNAL, 1L);
        }
        return true;
    }

    bool configure() {
        CURL* h = easy.get();
        bool ok = curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
                  curl_easy_setopt(h, CURLOPT_USERAGENT, user_agent) == CURLE_OK &&
                  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeouts.connect.count())) ==
                      CURLE_OK &&
                  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK &&
                  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https") == CURLE_OK;
        if (ok && !platform.trust_cert_pem.empty()) {
            // The extra certificate is trusted besides the system's: one blob holding both.
            char* system_bundle = nullptr;
            curl_easy_getinfo(h, CURLINFO_CAINFO, &system_bundle);
            std::string blob = system_bundle ? read_file(system_bundle) : std::string();
            blob += "\n";
            blob += platform.trust_cert_pem;
            curl_blob data{blob.data(), blob.size(), CURL_BLOB_COPY};
            ok = curl_easy_setopt(h, CURLOPT_CAINFO_BLOB, &data) == CURLE_OK;
        }
        return ok;
    }
};

HttpClient::HttpClient(Platform platform, const HttpTimeouts& timeouts)
    : impl_(std::make_unique<Impl>(Impl{std::move(platform), timeouts, nullptr, nullptr})) {}
HttpClient::HttpClient(HttpClient&&) noexcept = default;
HttpClient& HttpClient::operator=(HttpClient&&) noexcept = default;
HttpClient::~HttpClient() = default;

const std::string& HttpClient::base() const { return impl_->platform.base; }

HttpClient signin_http_client(const Platform& platform) { return HttpClient(platform, HttpTimeouts{}); }

HttpClient signin_http_client_for_tests(const Platform& platform, HttpTimeouts timeouts) {
    return HttpClient(platform, timeouts);
}

std::expected<HttpReply, NetError> HttpClient::post_json(std::string_view path, const nlohmann::json& body,
                                                         std::optional<std::string_view> bearer, bool read_body) {
    if (bearer && !is_header_value(*bearer)) return std::unexpected(NetError::unavailable);
    Impl& impl = *impl_;
    if (!impl.ready()) return std::unexpected(NetError::unavailable);
    CURL* h = impl.easy.get();

    const std::string url = impl.platform.base + std::string(path);
    std::string payload;
    try {
        payload = body.dump();
    } catch (const nlohmann::json::exception&) {
        return std::unexpected(NetError::unavailable);  // a text that is not UTF-8 cannot be sent as JSON
    }
    std::unique_ptr<curl_slist, CurlListFree> headers;
    const auto add_header = [&](const std::string& line) {
        headers.reset(curl_slist_append(headers.release(), line.c_str()));
    };
    add_header("Content-Type: application/json");
    add_header("Expect:");  // no 100-continue round trip for larger bodies
    if (bearer) add_header("Authorization: Bearer " + std::string(*bearer));
    if (!headers) return std::unexpected(NetError::unavailable);

    Transfer t;
    t.easy = h;
    t.read_body = read_body;
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_POST, 1L);
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, payload.data());
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(payload.size()));
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    // Through a proxy, the tunnel's own reply must not pass for the platform's in on_header.
    curl_easy_setopt(h, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);

    const milliseconds header_limit = impl.fallback ? milliseconds(30000) : impl.timeouts.headers;
    const milliseconds body_limit = impl.fallback ? milliseconds(30000) : impl.timeouts.body;
    CURLM* m = impl.multi.get();
    curl_multi_add_handle(m, h);
    const auto start = steady_clock::now();
    bool late = false;
    CURLcode result = CURLE_OK;
    for (;;) {
        int running = 0;
        if (curl_multi_perform(m, &running) != CURLM_OK) {
            result = CURLE_RECV_ERROR;
            break;
        }
        if (running == 0) {
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(m, &left))
                if (msg->msg == CURLMSG_DONE) result = msg->data.result;
            break;
        }
        const auto deadline = t.headers_done ? t.headers_at + body_limit : start + header_limit;
        const auto now = steady_clock::now();
        if (now >= deadline) {
            late = true;
            break;
        }
        const auto wait = std::min(duration_cast<milliseconds>(deadline - now) + milliseconds(1), milliseconds(1000));
        curl_multi_poll(m, nullptr, 0, static_cast<int>(wait.count()), nullptr);
    }
    curl_multi_remove_handle(m, h);
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, nullptr);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, nullptr);

    if (!t.headers_done) return std::unexpected(NetError::unavailable);
    HttpReply reply;
    reply.status = t.status;
    if (t.reading_body) {
        reply.body = std::move(t.body);
        reply.body_complete = !late && result == CURLE_OK;
        reply.read_by = t.headers_at + body_limit;
    }
    return reply;
}

}  // namespace shared_signin
