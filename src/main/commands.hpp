// Every application command the page may call, each a function taking the call. The table of names
// and kinds is command_table.cpp; each group of commands declares its functions in its own header,
// included here.
#pragma once
#include "deskview/invoke.hpp"

#include "main/app_window_command.hpp"
#include "main/gate_commands.hpp"
#include "main/open_window.hpp"
#include "main/speech.hpp"
#include "main/update_commands.hpp"
#include "main/window_commands.hpp"
#include "signin/signin_commands.hpp"
