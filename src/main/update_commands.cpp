#include "main/update_commands.hpp"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <thread>

#include <sys/stat.h>

#include "deskview/app.hpp"
#include "deskview/invoke.hpp"
#include "main/download_slot.hpp"
#include "main/update_base64.hpp"
#include "main/update_folder.hpp"
#include "main/update_install.hpp"
#include "main/update_name.hpp"
#include "main/update_path_text.hpp"

namespace {

std::shared_ptr<DownloadSlot> take_slot(deskview::Invoke& call) {
    auto slot = call.app().state<DownloadSlot>();
    if (!slot) call.reject("command " + call.command() + ": state slot is not managed");
    return slot;
}

}  // namespace

void torvi_update_begin(deskview::Invoke& call) {
    const auto slot = take_slot(call);
    if (!slot) return;
    const auto filename = call.arg_string("filename");
    if (!filename) return call.reject(filename.error());
    const auto total = call.arg_opt_u64("total");
    if (!total) return call.reject(total.error());

    const auto name = installer_name(*filename);
    if (!name) return call.reject(name.error());
    const auto folder = update_folder_path();
    if (auto made = prepare_update_folder(folder); !made) return call.reject(made.error());
    const auto file = folder / *name;
    if (auto created = create_installer_file(file); !created) return call.reject(created.error());

    {
        auto record = slot->lock();
        if (!record) return call.reject(record.error());
        (*record)->path = file;
        (*record)->total = total->value_or(0);
        (*record)->received = 0;
    }
    call.resolve(path_text(file));
}

void torvi_update_chunk(deskview::Invoke& call) {
    const auto slot = take_slot(call);
    if (!slot) return;
    const auto data = call.arg_string("data");
    if (!data) return call.reject(data.error());

    const auto bytes = decode_update_base64(*data);
    if (!bytes) return call.reject(bytes.error());

    UpdateProgress progress;
    {
        auto record = slot->lock();
        if (!record) return call.reject(record.error());
        if (!(*record)->path) return call.reject("no download in progress");
        if (auto written = append_to_installer(*(*record)->path, *bytes); !written)
            return call.reject(written.error());
        (*record)->received += bytes->size();
        progress.received = (*record)->received;
        progress.total = (*record)->total;
    }
    progress.percent = update_percent(progress.received, progress.total);
    (void)emit_update_progress(call.app(), progress);
    call.resolve(progress.received);
}

void torvi_update_install(deskview::Invoke& call) {
    const auto slot = take_slot(call);
    if (!slot) return;

    DownloadRecord copy;
    {
        auto record = slot->lock();
        if (!record) return call.reject(record.error());
        if (!(*record)->path) return call.reject("no download in progress");
        copy = **record;
    }

    struct stat st{};
    if (::stat(copy.path->c_str(), &st) != 0 || st.st_size == 0 ||
        static_cast<std::uint64_t>(st.st_size) != copy.received)
        return call.reject("incomplete download");
    if (copy.total != 0 && copy.total != copy.received) return call.reject("size mismatch");

    if (auto started = start_installer(*copy.path); !started)
        return call.reject("Failed to start installer: " + started.error());

    try {
        std::thread(exit_after_installer, std::ref(call.app())).detach();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "unable to start the installer-exit thread: %s\n", e.what());
        std::abort();
    }
    call.resolve(path_text(*copy.path));
}

std::expected<void, std::string> emit_update_progress(deskview::App& app, const UpdateProgress& progress) {
    try {
        app.emit("torvi://update-progress", update_progress_json(progress));
        return {};
    } catch (const std::exception& e) {
        return std::unexpected(std::string(e.what()));
    }
}
