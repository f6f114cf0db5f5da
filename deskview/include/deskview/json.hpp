// The JSON type of the framework: member order is kept as written.
#pragma once
#include <nlohmann/json.hpp>

namespace deskview {
using Json = nlohmann::ordered_json;
}
