#include "manifest/permissions.hpp"

#include <nlohmann/json.hpp>

#include <set>
#include <stdexcept>

namespace {

using nlohmann::json;

[[noreturn]] void fail(const std::string& why) { throw std::runtime_error("permission data: " + why); }

std::vector<std::string> strings(const json& doc, const char* member) {
    if (!doc.contains(member)) return {};
    return doc.at(member).get<std::vector<std::string>>();
}

json parse(const embedded::File& file) {
    try {
        return json::parse(file.text());
    } catch (const json::exception& e) {
        fail(std::string(file.path) + ": " + e.what());
    }
}

// One manifest file: its key, its commands (each gets an allowing and a denying permission) and a
// default set made of the allowing permissions of some of its commands and of other manifests' sets.
std::pair<std::string, PermissionManifest> read_manifest(const embedded::File& file) {
    try {
        const json doc = parse(file);
        PermissionManifest manifest;
        for (const std::string& command : strings(doc, "commands")) {
            const Permission allow{permission_identifier("allow", command), {command}, {}};
            const Permission deny{permission_identifier("deny", command), {}, {command}};
            for (const Permission& p : {allow, deny})
                if (!manifest.permissions.emplace(p.identifier, p).second)
                    fail(std::string(file.path) + ": command " + command + " twice");
        }
        if (doc.contains("default_set")) {
            const json& set = doc.at("default_set");
            PermissionSet def{"default", "", {}};
            for (const std::string& command : strings(set, "allow"))
                def.permissions.push_back(permission_identifier("allow", command));
            for (const std::string& reference : strings(set, "sets")) def.permissions.push_back(reference);
            manifest.default_set = std::move(def);
        }
        return {doc.at("key").get<std::string>(), std::move(manifest)};
    } catch (const json::exception& e) {
        fail(std::string(file.path) + ": " + e.what());
    }
}

struct Grants {
    std::set<std::string> allowed;
    std::set<std::string> denied;
};

class Resolver {
public:
    explicit Resolver(const std::map<std::string, PermissionManifest>& manifests) : manifests_(manifests) {}

    // A reference as it stands in a set of the manifest `owner`.
    void grant(const std::string& owner, const std::string& reference) {
        const std::size_t colon = reference.rfind(':');
        if (colon == std::string::npos)
            grant_permission(owner, reference);
        else
            grant_set(reference.substr(0, colon), reference.substr(colon + 1));
    }

    Grants result() && { return std::move(grants_); }

private:
    const PermissionManifest& manifest(const std::string& key) const {
        const auto it = manifests_.find(key);
        if (it == manifests_.end()) fail("no manifest " + key);
        return it->second;
    }

    void grant_set(const std::string& key, const std::string& set_id) {
        if (!granted_sets_.insert(key + ":" + set_id).second) return;  // granted already
        const PermissionManifest& m = manifest(key);
        const PermissionSet* set = nullptr;
        if (set_id == "default" && m.default_set)
            set = &*m.default_set;
        else if (const auto it = m.permission_sets.find(set_id); it != m.permission_sets.end())
            set = &it->second;
        if (!set) fail("no permission set " + key + ":" + set_id);
        for (const std::string& reference : set->permissions) grant(key, reference);
    }

    void grant_permission(const std::string& key, const std::string& identifier) {
        const PermissionManifest& m = manifest(key);
        const auto it = m.permissions.find(identifier);
        if (it == m.permissions.end()) fail("no permission " + identifier + " in " + key);
        for (const std::string& command : it->second.allow_commands) grants_.allowed.insert(command_key(key, command));
        for (const std::string& command : it->second.deny_commands) grants_.denied.insert(command_key(key, command));
    }

    // Application commands by their bare names, framework commands as "plugin:NAME|CMD".
    static std::string command_key(const std::string& manifest_key, const std::string& command) {
        if (manifest_key == app_manifest_key) return command;
        constexpr std::string_view core = "core:";
        if (!manifest_key.starts_with(core)) fail("command " + command + " of " + manifest_key + " has no plugin");
        return "plugin:" + manifest_key.substr(core.size()) + "|" + command;
    }

    const std::map<std::string, PermissionManifest>& manifests_;
    std::set<std::string> granted_sets_;
    Grants grants_;
};

// "https://{app_host}" and the like, with the build's addresses filled in.
std::string fill_hosts(std::string text, const PlatformHosts& hosts) {
    const std::pair<std::string_view, std::string_view> names[] = {
        {"{app_host}", hosts.app_host}, {"{sibling_host}", hosts.sibling_host}, {"{domain}", hosts.domain}};
    for (const auto& [name, value] : names)
        if (const std::size_t at = text.find(name); at != std::string::npos) text.replace(at, name.size(), value);
    if (text.find_first_of("{}") != std::string::npos) fail("unknown setting in " + text);
    return text;
}

// The capability's entries, one per execution context, each with its window and webview patterns.
std::vector<deskview::AllowedCommand> capability_entries(const json& capability, const PlatformHosts& hosts) {
    const auto globs = [&](const char* member) {
        std::vector<deskview::GlobPattern> patterns;
        for (const std::string& source : strings(capability, member)) {
            auto pattern = deskview::GlobPattern::compile(source);
            if (!pattern) fail("label pattern " + source + ": " + pattern.error());
            patterns.push_back(std::move(*pattern));
        }
        return patterns;
    };
    deskview::AllowedCommand base;
    base.windows = globs("windows");
    base.webviews = globs("webviews");

    std::vector<deskview::AllowedCommand> entries;
    if (capability.value("local", false)) entries.push_back(base);
    for (const std::string& text : strings(capability, "remote")) {
        const std::string source = fill_hosts(text, hosts);
        auto pattern = deskview::UrlPattern::compile(source);
        if (!pattern) fail(pattern.error());
        deskview::AllowedCommand entry = base;
        entry.context = {false, std::move(*pattern)};
        entries.push_back(std::move(entry));
    }
    return entries;
}

}  // namespace

std::string permission_identifier(std::string_view kind, std::string_view command) {
    std::string id = std::string(kind) + "-" + std::string(command);
    for (char& c : id)
        if (c == '_') c = '-';
    return id;
}

PermissionAuthority build_permission_authority(const embedded::Bundle& data, const PlatformHosts& hosts) {
    PermissionAuthority authority;
    for (const embedded::File& file : data.all()) {
        const std::string_view path = file.path;
        if (!path.starts_with("permissions/") || !path.ends_with(".json")) continue;
        auto [key, manifest] = read_manifest(file);
        if (!authority.manifests.emplace(key, std::move(manifest)).second) fail("manifest " + key + " twice");
    }

    const embedded::File* file = data.find("capabilities/panel-access.json");
    if (!file) fail("no capability panel-access");
    try {
        const json capability = parse(*file);
        Resolver resolver(authority.manifests);
        const json& permissions = capability.at("permissions");
        for (const std::string& reference : strings(permissions, "sets")) resolver.grant("", reference);
        if (permissions.contains("allow"))
            for (const auto& [key, commands] : permissions.at("allow").items())
                for (const std::string& command : commands.get<std::vector<std::string>>())
                    resolver.grant(key, permission_identifier("allow", command));
        const Grants grants = std::move(resolver).result();

        const std::vector<deskview::AllowedCommand> entries = capability_entries(capability, hosts);
        for (const std::string& key : grants.allowed) authority.acl.allowed.emplace(key, entries);
        for (const std::string& key : grants.denied) authority.acl.denied.emplace(key, entries);
    } catch (const json::exception& e) {
        fail(std::string(file->path) + ": " + e.what());
    }
    return authority;
}
