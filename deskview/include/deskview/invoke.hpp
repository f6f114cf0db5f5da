// One IPC call from a page: command name, payload, the calling window, and the resolver that
// answers it exactly once. An Invoke may be moved to another thread and answered there.
#pragma once
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "deskview/json.hpp"
#include "deskview/window.hpp"

namespace deskview {

class App;

using Bytes = std::vector<std::uint8_t>;

class Resolver;  // internal: carries the answer back to the page on the main thread

class Invoke {
public:
    Invoke(Window window, std::string command, std::variant<Json, Bytes> payload, std::shared_ptr<Resolver> resolver,
           std::string caller_address = {});
    Invoke(Invoke&&) noexcept;
    Invoke& operator=(Invoke&&) noexcept;
    // A call that nobody answered is rejected when its last owner drops it.
    ~Invoke();

    const std::string& command() const { return command_; }
    App& app() const { return window_.app(); }
    const Window& window() const { return window_; }
    // The address of the document that made the call, as its web process reported it with the call
    // (never the window's current address, which may already name a page still loading). A call
    // that reaches a handler came from the window's top document.
    const std::string& caller_address() const { return caller_address_; }

    bool is_raw() const { return std::holds_alternative<Bytes>(payload_); }
    const Json& json() const;    // null Json for a raw payload
    const Bytes& bytes() const;  // empty for a JSON payload

    // Answers; the first answer counts, later ones are ignored. Safe from any thread.
    void resolve(Json value);
    void reject(std::string text);
    bool answered() const;

    // Arguments by key, with the framework's error text naming the key and the command.
    // A missing or null optional gives nothing; a raw payload fails every JSON argument.
    std::expected<std::string, std::string> arg_string(std::string_view key) const;
    std::expected<std::optional<std::string>, std::string> arg_opt_string(std::string_view key) const;
    std::expected<double, std::string> arg_number(std::string_view key) const;
    std::expected<std::optional<double>, std::string> arg_opt_number(std::string_view key) const;
    std::expected<std::uint64_t, std::string> arg_u64(std::string_view key) const;
    std::expected<std::optional<std::uint64_t>, std::string> arg_opt_u64(std::string_view key) const;
    std::expected<bool, std::string> arg_bool(std::string_view key) const;
    std::expected<Json, std::string> arg_json(std::string_view key) const;  // any value, required

private:
    void drop() noexcept;

    Window window_;  // the calling window, and through it the app
    std::string command_;
    std::variant<Json, Bytes> payload_;
    std::shared_ptr<Resolver> resolver_;
    std::string caller_address_;
};

}  // namespace deskview
