#include "manifest/app_identity.hpp"

#include <stdexcept>

AppIdentity app_identity(std::string_view name, std::string_view version_text) {
    AppIdentity identity;
    identity.name = name;
    auto version = parse_semver(version_text);
    if (!version) throw std::runtime_error(version.error());
    identity.version = std::move(*version);
    identity.authors = "Torvi";
    identity.description = "Torvi desktop standalone \u2014 morvane";
    identity.package_name = "torvi_morvane";
    return identity;
}
