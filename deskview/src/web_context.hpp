// The one WebKitWebContext of the app: website data under the XDG data and cache folders joined
// with the identifier, the local-page scheme, and the extra trusted certificate for given hosts.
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
// True when the address belongs to a local page of the app.
bool is_local_address(std::string_view address);

class WebContext {
public:
    explicit WebContext(const AppConfig& config);
    WebKitWebContext* get() const { return context_.get(); }
    WebKitWebsiteDataManager* data_manager() const { return data_manager_.get(); }

private:
    GPtr<WebKitWebsiteDataManager> data_manager_;
    GPtr<WebKitWebContext> context_;
    AssetSource assets_;
};

}  // namespace deskview::detail
