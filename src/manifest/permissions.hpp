// The permission data: the manifests of the application's and the framework's commands, and the
// allowed-command table that the capability resolves to against them.
#pragma once
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "deskview/acl.hpp"
#include "embedded.hpp"

struct Permission {
    std::string identifier;
    std::vector<std::string> allow_commands;
    std::vector<std::string> deny_commands;
};

struct PermissionSet {
    std::string identifier;
    std::string description;
    // A reference without ":" names a permission of the same manifest; "MANIFEST:SET" names a set
    // of another manifest ("core:path:default").
    std::vector<std::string> permissions;
};

struct PermissionManifest {
    std::optional<PermissionSet> default_set;
    std::map<std::string, Permission> permissions;
    std::map<std::string, PermissionSet> permission_sets;
};

struct PermissionAuthority {
    std::map<std::string, PermissionManifest> manifests;  // by key, byte order
    deskview::Acl acl;                                    // the allowed- and denied-command tables
};

// The key of the application's own manifest; its commands stand in the table under their bare names.
inline constexpr std::string_view app_manifest_key = "__app-acl__";

// "allow" or "deny", "-", then the command with every "_" turned into "-".
std::string permission_identifier(std::string_view kind, std::string_view command);

// The platform's addresses that the capability's remote patterns are made of.
struct PlatformHosts {
    std::string_view app_host;
    std::string_view sibling_host;
    std::string_view domain;
};

// Reads the manifests ("permissions/*.json") and the capability ("capabilities/panel-access.json")
// from the bundle and resolves them. Throws std::runtime_error for data that does not resolve and
// for a window or URL pattern that does not compile.
PermissionAuthority build_permission_authority(const embedded::Bundle& data, const PlatformHosts& hosts);
