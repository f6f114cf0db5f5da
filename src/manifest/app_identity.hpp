// The application's package identity.
#pragma once
#include <string>
#include <string_view>

#include "manifest/semver.hpp"

struct AppIdentity {
    std::string name;
    SemVer version;
    std::string authors;
    std::string description;
    std::string package_name;
};

// Throws std::runtime_error when the version text is no semantic version: a compiled-in value that
// does not parse ends the context build.
AppIdentity app_identity(std::string_view name, std::string_view version_text);
