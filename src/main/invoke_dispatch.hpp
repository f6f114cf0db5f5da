// The one entry of the application's own commands, given to the framework as its invoke handler.
#pragma once
#include "deskview/invoke.hpp"

// True when the name is one of the application's commands: the call is then answered by it, before
// returning for a sync command, later from its task for an async one. False for an unknown name:
// nothing runs and the framework answers with its not-found text.
bool invoke_dispatch(deskview::Invoke& call);
