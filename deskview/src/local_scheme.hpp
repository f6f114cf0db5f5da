// Serves the app's local pages from memory under the local scheme, registered as secure and local.
#pragma once
#include <webkit2/webkit2.h>

#include <string_view>

#include "deskview/app.hpp"

namespace deskview::detail {

// assets must outlive the context.
void register_local_scheme(WebKitWebContext* context, const AssetSource* assets);

// The MIME type of an asset path, by its extension.
std::string_view mime_type_for(std::string_view path);

}  // namespace deskview::detail
