// What the command groups share: a group as a table of commands, answering from an expected value,
// and the window a call names.
#pragma once
#include <expected>
#include <map>
#include <string>
#include <string_view>
#include <optional>
#include <type_traits>
#include <vector>

#include "deskview/app.hpp"
#include "deskview/invoke.hpp"
#include "plugin.hpp"

namespace deskview::detail {

using CommandFn = void (*)(Invoke& call);
using CommandTable = std::map<std::string_view, CommandFn, std::less<>>;

// A group handler over a table: a name outside the table is not the group's.
inline PluginHandler table_handler(const CommandTable& table) {
    return [&table](std::string_view command, Invoke& call) {
        auto it = table.find(command);
        if (it == table.end()) return false;
        it->second(call);
        return true;
    };
}

// The value of result passed through fn, or its error (the library here lacks expected::transform).
template <class T, class F>
auto transform(std::expected<T, std::string> result, F fn) -> std::expected<std::invoke_result_t<F, T&&>, std::string> {
    if (!result) return std::unexpected(std::move(result.error()));
    return fn(std::move(*result));
}

template <class T>
void answer(Invoke& call, std::expected<T, std::string> result) {
    if (!result) {
        call.reject(std::move(result.error()));
    } else if constexpr (std::is_void_v<T>) {
        call.resolve(nullptr);
    } else {
        call.resolve(Json(std::move(*result)));
    }
}

// A list argument whose every item convert turns into a T (nothing for an item it refuses); any
// other value is the error "must be a list of WHAT".
template <class T, class Convert>
std::expected<std::vector<T>, std::string> list_arg(const Invoke& call, std::string_view key, std::string_view what,
                                                    Convert convert) {
    auto value = call.arg_json(key);
    if (!value) return std::unexpected(value.error());
    std::vector<T> out;
    if (value->is_array()) {
        out.reserve(value->size());
        for (const auto& item : *value) {
            std::optional<T> converted = convert(item);
            if (!converted) break;
            out.push_back(std::move(*converted));
        }
        if (out.size() == value->size()) return out;
    }
    return std::unexpected("command " + call.command() + ": argument " + std::string(key) + " must be a list of " +
                           std::string(what));
}

// The window named by the optional argument "label", or the calling window.
inline std::expected<Window, std::string> target_window(const Invoke& call) {
    auto label = call.arg_opt_string("label");
    if (!label) return std::unexpected(label.error());
    if (!*label) return call.window();
    if (auto window = call.app().get_window(**label)) return *window;
    return std::unexpected("window " + **label + " not found");
}

}  // namespace deskview::detail
