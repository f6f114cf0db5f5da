// Where this build's platform is, for the sign-in calls, and the context every sign-in operation of the
// app assembles.
#pragma once
#include <filesystem>

#include "shared_signin/context.hpp"
#include "shared_signin/net.hpp"

// "https://" and the configured application host, with the configured extra certificate.
shared_signin::Platform signin_platform();

// The credential-store coordinates, the given shared directory, a new HTTP client and the 3 s lock timeout.
shared_signin::SignInContext app_signin_context(std::filesystem::path dir);
