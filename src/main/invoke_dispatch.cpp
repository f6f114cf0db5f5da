#include "main/invoke_dispatch.hpp"

#include <memory>

#include "deskview/app.hpp"
#include "main/command_table.hpp"

bool invoke_dispatch(deskview::Invoke& call) {
    const AppCommand* command = find_command(call.command());
    if (command == nullptr) return false;
    if (command->kind == CommandKind::sync) {
        command->run(call);
        return true;
    }
    deskview::App& app = call.app();
    // The task owns the call from here on and answers it when it ends; nobody waits for it.
    auto owned = std::make_shared<deskview::Invoke>(std::move(call));
    app.spawn([run = command->run, owned] { run(*owned); });
    return true;
}
