#include "main/speech_process.hpp"

#include <sys/wait.h>

#include <cerrno>

#include <glib.h>

namespace {

constexpr const char* speech_tool = "spd-say";

std::vector<char*> argv_pointers(const std::vector<std::string>& argv) {
    std::vector<char*> out;
    out.reserve(argv.size() + 1);
    for (const std::string& arg : argv) out.push_back(const_cast<char*>(arg.c_str()));
    out.push_back(nullptr);
    return out;
}

// Runs the program and waits for it; the exit code, or nothing when it could not be started or
// did not end normally.
std::optional<int> run_and_wait(const std::vector<std::string>& argv, GSpawnFlags output) {
    std::vector<char*> args = argv_pointers(argv);
    int wait_status = 0;
    GError* error = nullptr;
    const auto flags = static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_CHILD_INHERITS_STDIN | output);
    if (!g_spawn_sync(nullptr, args.data(), nullptr, flags, nullptr, nullptr, nullptr, nullptr, &wait_status,
                      &error)) {
        g_clear_error(&error);
        return std::nullopt;
    }
    if (!WIFEXITED(wait_status)) return std::nullopt;
    return WEXITSTATUS(wait_status);
}

// GLib reports a failed exec as its own sentence around the system's text; its spawn error codes
// stand for these errno values one to one, so the system's own text can be given instead.
std::string system_text(const GError* error) {
    if (!error) return "failed to start the speech tool";
    if (error->domain == G_SPAWN_ERROR) {
        switch (error->code) {
            case G_SPAWN_ERROR_ACCES: return g_strerror(EACCES);
            case G_SPAWN_ERROR_PERM: return g_strerror(EPERM);
            case G_SPAWN_ERROR_TOO_BIG: return g_strerror(E2BIG);
            case G_SPAWN_ERROR_NOEXEC: return g_strerror(ENOEXEC);
            case G_SPAWN_ERROR_NAMETOOLONG: return g_strerror(ENAMETOOLONG);
            case G_SPAWN_ERROR_NOENT: return g_strerror(ENOENT);
            case G_SPAWN_ERROR_NOMEM: return g_strerror(ENOMEM);
            case G_SPAWN_ERROR_NOTDIR: return g_strerror(ENOTDIR);
            case G_SPAWN_ERROR_LOOP: return g_strerror(ELOOP);
            case G_SPAWN_ERROR_TXTBUSY: return g_strerror(ETXTBSY);
            case G_SPAWN_ERROR_IO: return g_strerror(EIO);
            case G_SPAWN_ERROR_NFILE: return g_strerror(ENFILE);
            case G_SPAWN_ERROR_MFILE: return g_strerror(EMFILE);
            case G_SPAWN_ERROR_INVAL: return g_strerror(EINVAL);
            case G_SPAWN_ERROR_ISDIR: return g_strerror(EISDIR);
            case G_SPAWN_ERROR_LIBBAD: return g_strerror(ELIBBAD);
            default: break;
        }
    }
    // A failed fork and the like carry no code of their own; GLib's text holds the system's.
    return error->message ? error->message : "failed to start the speech tool";
}

}  // namespace

std::optional<std::string> tts_backend() {
    const auto code = run_and_wait({"which", speech_tool},
                                   static_cast<GSpawnFlags>(G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL));
    if (code && *code == 0) return std::string(speech_tool);
    return std::nullopt;
}

void speech_cancel() {
    (void)run_and_wait({speech_tool, "-C"}, static_cast<GSpawnFlags>(0));
}

std::expected<void, std::string> speech_start(const std::vector<std::string>& argv) {
    std::vector<char*> args = argv_pointers(argv);
    GError* error = nullptr;
    // Without G_SPAWN_DO_NOT_REAP_CHILD the child is started through an intermediate process that
    // GLib reaps at once, so the speaking process runs on by itself and never becomes our zombie.
    const auto flags = static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_CHILD_INHERITS_STDIN |
                                                G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL);
    if (!g_spawn_async(nullptr, args.data(), nullptr, flags, nullptr, nullptr, nullptr, &error)) {
        std::string text = system_text(error);
        g_clear_error(&error);
        return std::unexpected(std::move(text));
    }
    return {};
}
