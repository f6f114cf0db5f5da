// The one WebKitWebContext of the app: website data under the XDG data and cache folders joined
// with the identifier, the local-page scheme, the extra trusted certificate for given hosts, and the
// web process extension that carries the pages' calls (given the run's invoke key).
#pragma once
#include <webkit2/webkit2.h>

#include <string>
#include <string_view>

#include "deskview/app.hpp"
#include "gobject_ptr.hpp"

namespace deskview::detail {

// The scheme of local pages: "deskview://localhost/PATH".
inline constexpr std::string_view local_scheme = "deskview";
std::string local_page_address(std::string_view asset_path);
// True when the address belongs to a local page of the app: its origin is deskview://localhost.
bool is_local_address(std::string_view address);

class WebContext {
public:
    WebContext(const AppConfig& config, const std::string& invoke_key);
    WebKitWebContext* get() const { return context_.get(); }
    WebKitWebsiteDataManager* data_manager() const { return data_manager_.get(); }

private:
    GPtr<WebKitWebsiteDataManager> data_manager_;
    GPtr<WebKitWebContext> context_;
    AssetSource assets_;
};

}  // namespace deskview::detail
