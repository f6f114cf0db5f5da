#include "deskview/invoke.hpp"

#include <limits>
#include <utility>

#include "resolver.hpp"

namespace deskview {

namespace {

const Json& null_json() {
    static const Json null_value;
    return null_value;
}

const Bytes& no_bytes() {
    static const Bytes empty;
    return empty;
}

std::string reply_text(bool ok, Json value) {
    Json reply = Json::object();
    reply["ok"] = ok;
    reply[ok ? "value" : "error"] = std::move(value);
    // Strings from native code need not be valid UTF-8; never let that throw.
    return reply.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

Invoke::Invoke(Window window, std::string command, std::variant<Json, Bytes> payload, std::shared_ptr<Resolver> resolver,
               std::string caller_address)
    : window_(std::move(window)),
      command_(std::move(command)),
      payload_(std::move(payload)),
      resolver_(std::move(resolver)),
      caller_address_(std::move(caller_address)) {}

Invoke::Invoke(Invoke&&) noexcept = default;

Invoke& Invoke::operator=(Invoke&& other) noexcept {
    if (this != &other) {
        drop();
        window_ = std::move(other.window_);
        command_ = std::move(other.command_);
        payload_ = std::move(other.payload_);
        resolver_ = std::move(other.resolver_);
        caller_address_ = std::move(other.caller_address_);
    }
    return *this;
}

Invoke::~Invoke() { drop(); }

// A call that goes without an answer (a task that threw, say) would leave the page's promise
// pending for ever; it is rejected instead. A moved-from Invoke holds no resolver.
void Invoke::drop() noexcept {
    if (resolver_ && !resolver_->claimed()) reject("Command " + command_ + " ended without an answer");
    resolver_.reset();
}

const Json& Invoke::json() const {
    const Json* value = std::get_if<Json>(&payload_);
    return value ? *value : null_json();
}

const Bytes& Invoke::bytes() const {
    const Bytes* value = std::get_if<Bytes>(&payload_);
    return value ? *value : no_bytes();
}

void Invoke::resolve(Json value) {
    if (resolver_ && resolver_->claim()) resolver_->deliver(reply_text(true, std::move(value)));
}

void Invoke::reject(std::string text) {
    if (resolver_ && resolver_->claim()) resolver_->deliver(reply_text(false, Json(std::move(text))));
}

bool Invoke::answered() const { return resolver_ && resolver_->claimed(); }

namespace {

// The value under key, or nullptr when the payload is no JSON object or lacks the key.
const Json* find_arg(const Json& payload, std::string_view key) {
    if (!payload.is_object()) return nullptr;
    auto it = payload.find(key);
    return it == payload.end() ? nullptr : &*it;
}

// Arguments are keys of a JSON payload; raw bytes have none.
std::string raw_payload(const std::string& command, std::string_view key) {
    return "command " + command + ": argument " + std::string(key) + " cannot be taken from a raw payload";
}

std::string missing(const std::string& command, std::string_view key) {
    return "command " + command + ": missing argument " + std::string(key);
}

std::string mistyped(const std::string& command, std::string_view key, std::string_view type) {
    return "command " + command + ": argument " + std::string(key) + " must be " + std::string(type);
}

// A non-negative JSON integer. A number written with a fraction or an exponent ("4.0", "1e3") is
// no integer, even where its value is whole.
std::optional<std::uint64_t> as_u64(const Json& value) {
    if (value.is_number_unsigned()) return value.get<std::uint64_t>();
    if (value.is_number_integer()) {
        auto v = value.get<std::int64_t>();
        if (v >= 0) return static_cast<std::uint64_t>(v);
    }
    return std::nullopt;
}

// An argument that may be absent: nothing when the key is missing or null. convert gives the value,
// or nothing for a value of another type, which is the type error.
template <class Convert>
auto optional_arg(const Invoke& call, std::string_view key, std::string_view type, Convert convert)
    -> std::expected<decltype(convert(std::declval<const Json&>())), std::string> {
    if (call.is_raw()) return std::unexpected(raw_payload(call.command(), key));
    const Json* v = find_arg(call.json(), key);
    if (!v || v->is_null()) return std::nullopt;
    auto value = convert(*v);
    if (!value) return std::unexpected(mistyped(call.command(), key, type));
    return value;
}

// The same argument, required: a missing or null one is an error.
template <class Convert>
auto required_arg(const Invoke& call, std::string_view key, std::string_view type, Convert convert)
    -> std::expected<typename decltype(convert(std::declval<const Json&>()))::value_type, std::string> {
    auto value = optional_arg(call, key, type, convert);
    if (!value) return std::unexpected(std::move(value.error()));
    if (!*value) return std::unexpected(missing(call.command(), key));
    return std::move(**value);
}

std::optional<std::string> as_string(const Json& v) {
    return v.is_string() ? std::optional(v.get<std::string>()) : std::nullopt;
}
std::optional<double> as_number(const Json& v) { return v.is_number() ? std::optional(v.get<double>()) : std::nullopt; }
std::optional<bool> as_bool(const Json& v) { return v.is_boolean() ? std::optional(v.get<bool>()) : std::nullopt; }

}  // namespace

std::expected<std::string, std::string> Invoke::arg_string(std::string_view key) const {
    return required_arg(*this, key, "a string", as_string);
}

std::expected<std::optional<std::string>, std::string> Invoke::arg_opt_string(std::string_view key) const {
    return optional_arg(*this, key, "a string", as_string);
}

std::expected<double, std::string> Invoke::arg_number(std::string_view key) const {
    return required_arg(*this, key, "a number", as_number);
}

std::expected<std::optional<double>, std::string> Invoke::arg_opt_number(std::string_view key) const {
    return optional_arg(*this, key, "a number", as_number);
}

std::expected<std::uint64_t, std::string> Invoke::arg_u64(std::string_view key) const {
    return required_arg(*this, key, "an unsigned integer", as_u64);
}

std::expected<std::optional<std::uint64_t>, std::string> Invoke::arg_opt_u64(std::string_view key) const {
    return optional_arg(*this, key, "an unsigned integer", as_u64);
}

std::expected<bool, std::string> Invoke::arg_bool(std::string_view key) const {
    return required_arg(*this, key, "a boolean", as_bool);
}

std::expected<Json, std::string> Invoke::arg_json(std::string_view key) const {
    if (is_raw()) return std::unexpected(raw_payload(command_, key));
    const Json* v = find_arg(json(), key);
    if (!v) return std::unexpected(missing(command_, key));
    return *v;
}

}  // namespace deskview
