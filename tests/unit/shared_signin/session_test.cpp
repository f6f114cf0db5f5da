// The credential store, sign-out everywhere and the command-line modes against the session's real
// keyring. Run inside the session wrapper; each suite expects one kind of session (see CMakeLists.txt).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "keyring.hpp"
#include "loopback_platform.hpp"
#include "process.hpp"
#include "shared_signin/context.hpp"
#include "shared_signin/record.hpp"
#include "shared_signin/shared_dir.hpp"
#include "shared_signin/sign_out.hpp"
#include "shared_signin/stamp.hpp"
#include "shared_signin/testing.hpp"
#include "shared_signin/vault.hpp"

using namespace shared_signin;
using namespace test_support;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// Long enough for a valid record, at 19 characters. The sign-out tests look for the same text in
// the request the platform receives.
const std::string token = "rt-0123456789abcdef";

// The result of make_shared_record is used unchecked, so both arguments must be valid ones. The
// text contains the current time, so two calls may differ; a test that compares later keeps the
// text in a variable.
std::string record_text(const std::string& user = "user-1", const std::string& refresh = token) {
    return shared_record_json(*make_shared_record(user, refresh));
}

// Read without error, and no record there.
bool absent(const std::expected<std::optional<SharedRecord>, std::string>& loaded) {
    // A failed read gives false here, so a locked or unreachable keyring can't pass for an empty
    // one.
    return loaded.has_value() && !loaded->has_value();
}

// The stream is a temporary, so the file is flushed and closed when the statement ends, before the
// code under test looks at it.
void write_file(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

// A fresh shared directory per test, named through TORVI_SIGNIN_DIR (children inherit it).
class Session : public ::testing::Test {
protected:
    // Only the parent directory is created. "shared" itself does not exist yet, so a test that
    // puts files there first has to create it.
    void SetUp() override {
        char pattern[] = "/tmp/signin-session-XXXXXX";
        dir = ::mkdtemp(pattern);
        dir /= "shared";
        ::setenv("TORVI_SIGNIN_DIR", dir.c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("TORVI_SIGNIN_DIR");
        // Removes the directory that mkdtemp made, one level above `dir`.
        fs::remove_all(dir.parent_path());
    }
    // By default the platform is an address where no server is expected, for tests that need no
    // answer from it.
    SignInContext context(const Platform& platform = {"https://localhost:1", ""}) {
        return signin_context(platform);
    }
    fs::path dir;
};

// The keyring outlives each test, so the entry is cleared on both sides: before, against leftovers
// of an earlier run, and after, for whatever runs next.
class Keyring : public Session {
protected:
    void SetUp() override {
        Session::SetUp();
        clear_entry();
    }
    void TearDown() override {
        // Comes before the clearing, because a test that stopped at a failed ASSERT may have left
        // the collection locked. The result is ignored, as in most tests it is unlocked already.
        LoginCollection::unlock();
        clear_entry();
        Session::TearDown();
    }
};

TEST_F(Keyring, StoreLoadReplaceDelete) {
    auto ctx = context();
    ASSERT_TRUE(absent(load_shared_record(ctx)));
    ASSERT_TRUE(vault_delete(ctx)) << "a missing entry is deleted already";

    const std::string first = record_text("user-1");
    ASSERT_TRUE(vault_store(ctx, first));
    auto loaded = load_shared_record(ctx);
    ASSERT_TRUE(loaded && *loaded);
    EXPECT_EQ((*loaded)->user_id, "user-1");
    // Read by another program, the entry holds exactly the bytes given to vault_store, with
    // nothing wrapped around them.
    EXPECT_EQ(secret_tool_lookup(), first);
    const std::string listing = secret_tool_search();
    EXPECT_NE(listing.find("label = shared.ir.torvi.desktop.signin"), std::string::npos) << listing;

    const std::string second = record_text("user-2");
    ASSERT_TRUE(vault_store(ctx, second));
    EXPECT_EQ(secret_tool_lookup(), second);
    // The second store has replaced the item; a lookup alone would not reveal a leftover one.
    EXPECT_EQ(item_count(), 1);

    ASSERT_TRUE(vault_delete(ctx));
    EXPECT_EQ(item_count(), 0);
    EXPECT_TRUE(absent(load_shared_record(ctx)));
}

TEST_F(Keyring, EntryThatIsNoRecordIsAbsentAndKept) {
    auto ctx = context();
    // One text is no JSON at all, the other is well-formed with an unknown version. Both load as
    // absent, not as an error.
    for (const std::string text : {"not json", R"({"v":2,"user_id":"u","refresh_token":"rt-0123456789abcdef"})"}) {
        ASSERT_TRUE(secret_tool_store(text));
        EXPECT_TRUE(absent(load_shared_record(ctx))) << text;
        // Loading does not tidy up: the text stays as it was. Removing it is left to a sign-out,
        // as EntryThatIsNoRecordIsDeleted shows.
        EXPECT_EQ(secret_tool_lookup(), text);
    }
}

TEST_F(Keyring, RecordOverTheLimitIsRefusedAndTheEntryKept) {
    auto ctx = context();
    const std::string kept = record_text();
    ASSERT_TRUE(vault_store(ctx, kept));
    // Both fields are within their own limits, so a record can be made, yet the whole is too long:
    // 64 + 1200 characters plus 66 for the JSON around them and a 13-digit time make 1330.
    const std::string too_long = record_text(std::string(64, 'u'), std::string(1200, 't'));
    ASSERT_GT(too_long.size(), 1280u);
    EXPECT_FALSE(vault_store(ctx, too_long));
    EXPECT_EQ(secret_tool_lookup(), kept);

    // Exactly 1280 units still fit; one character beyond the BMP counts twice.
    const std::string at_limit(1280, 'x');
    // The store checks length and not content, so a text that is no record will do here.
    EXPECT_TRUE(vault_store(ctx, at_limit));
    // The last character takes two UTF-16 units, so this is 1279 + 2 = 1281, one too many. Counted
    // in characters it would be 1280 and pass.
    EXPECT_FALSE(vault_store(ctx, std::string(1279, 'x') + "\xF0\x9F\x98\x80"));
    EXPECT_EQ(secret_tool_lookup(), at_limit);
}

TEST_F(Keyring, SharesTheEntryWithSecretTool) {
    auto ctx = context();
    // Written by another tool, without this library's schema name: found, then replaced in place.
    const std::string theirs = record_text("theirs");
    // The library has to find the item by the attributes the two tools share.
    ASSERT_TRUE(secret_tool_store(theirs));
    auto loaded = load_shared_record(ctx);
    ASSERT_TRUE(loaded && *loaded);
    EXPECT_EQ((*loaded)->user_id, "theirs");
    const std::string ours = record_text("ours");
    ASSERT_TRUE(vault_store(ctx, ours));
    EXPECT_EQ(item_count(), 1);
    EXPECT_EQ(secret_tool_lookup(), ours);

    // And the other way: the other tool writes over ours.
    ASSERT_TRUE(secret_tool_store(theirs));
    EXPECT_EQ(item_count(), 1);
    loaded = load_shared_record(ctx);
    ASSERT_TRUE(loaded && *loaded);
    EXPECT_EQ((*loaded)->user_id, "theirs");
    ASSERT_TRUE(vault_store(ctx, ours));
    // However the two writers alternate, one item remains, so neither can end up reading a stale
    // copy.
    EXPECT_EQ(item_count(), 1);
    EXPECT_EQ(secret_tool_lookup(), ours);

    // A second matching item (one more attribute keeps the keyring from replacing): a store leaves one.
    ASSERT_EQ(run("secret-tool", {"secret-tool", "store", "--label=extra", entry_attributes[0], entry_attributes[1],
                                  entry_attributes[2], entry_attributes[3], "extra", "1"},
                  theirs)
                  .code,
              0);
    // Makes sure that the extra attribute did produce a second item; without it the next checks
    // would show nothing.
    ASSERT_EQ(item_count(), 2);
    ASSERT_TRUE(vault_store(ctx, ours));
    EXPECT_EQ(item_count(), 1);
    EXPECT_EQ(secret_tool_lookup(), ours);
}

// The keyring offers the encrypted transfer session, so the read takes it, and gets back exactly what
// another tool stored: texts on both sides of the cipher's block edges, and beyond ASCII.
TEST_F(Keyring, SecretComesThroughTheEncryptedSession) {
    auto ctx = context();
    // The cipher works in blocks of 16 bytes and its padding adds at least one: 15 bytes are
    // padded to 16, 16 bytes get a whole further block and become 32, and 17 become 32 as well.
    for (const std::string& text : std::vector<std::string>{"x", std::string(15, 'a'), std::string(16, 'b'),
                                                            std::string(17, 'c'), record_text(),
                                                            "caf\xC3\xA9 \xF0\x9F\x98\x80"}) {
        ASSERT_TRUE(secret_tool_store(text));
        const auto read = read_vault_secret_for_tests(ctx);
        ASSERT_TRUE(read) << read.error();
        // Checked on each pass, since a read that had fallen back to "plain" would return the same
        // text.
        EXPECT_EQ(read->algorithm, "dh-ietf1024-sha256-aes128-cbc-pkcs7");
        EXPECT_EQ(read->secret, text);
        EXPECT_EQ(secret_tool_lookup(), text);
    }
    clear_entry();
    const auto none = read_vault_secret_for_tests(ctx);
    ASSERT_TRUE(none) << none.error();
    // A missing entry is a successful read without a secret, and the algorithm then stays empty.
    EXPECT_FALSE(none->secret);
    EXPECT_EQ(none->algorithm, "");
}

TEST_F(Keyring, LockedCollectionIsAnErrorNotAMissingEntry) {
    auto ctx = context();
    const std::string stored = record_text();
    ASSERT_TRUE(vault_store(ctx, stored));
    ASSERT_TRUE(LoginCollection::lock());
    // The load must be an error here. If it came back as "no record", a signed-in user would look
    // signed out and a sign-out would leave the entry behind.
    EXPECT_FALSE(load_shared_record(ctx));
    EXPECT_FALSE(vault_store(ctx, record_text("other")));
    EXPECT_FALSE(vault_delete(ctx));
    const auto result = sign_out_everywhere(ctx);
    ASSERT_FALSE(result);
    EXPECT_EQ(signin_error_text(result.error()), "no-vault");
    // A sign-out that can't reach the entry must not leave a stamp saying that it happened.
    EXPECT_FALSE(fs::exists(dir / "signed-out-at"));
    // The lock is given back on the failure path too; a file left behind would make the next
    // attempt fail as busy.
    EXPECT_FALSE(fs::exists(dir / "device.lock"));
    ASSERT_TRUE(LoginCollection::unlock());
    // None of the refused calls changed the entry. This can be checked only after the unlock.
    EXPECT_EQ(secret_tool_lookup(), stored);
}

// Differs from the test above in that there is no item to replace: the store would have to create
// one in a locked collection.
TEST_F(Keyring, LockedCollectionWithoutEntryRefusesANewOne) {
    auto ctx = context();
    ASSERT_TRUE(LoginCollection::lock());
    EXPECT_FALSE(vault_store(ctx, record_text()));
    ASSERT_TRUE(LoginCollection::unlock());
    // Counted once unlocked, so an item that had been created after all would show up.
    EXPECT_EQ(item_count(), 0);
}

// Adds nothing to Keyring; it gives these tests a suite name of their own.
class SignOut : public Keyring {};

TEST_F(SignOut, NoEntry) {
    // A reply is scripted although none should be needed, so a request sent by mistake would be
    // answered and then show up in requests().
    LoopbackPlatform platform(json::array({{{"status", 200}, {"body", "{}"}}}));
    auto ctx = context(platform.platform());
    const auto before = now_ms();
    const auto result = sign_out_everywhere(ctx);
    ASSERT_TRUE(result);
    // The result tells whether a valid record was found, not whether the sign-out worked. The
    // stamp is written either way.
    EXPECT_FALSE(*result);
    EXPECT_GE(read_signed_out_at(dir), before);
    EXPECT_TRUE(platform.requests().empty());
    EXPECT_FALSE(fs::exists(dir / "device.lock"));
}

TEST_F(SignOut, EntryThatIsNoRecordIsDeleted) {
    LoopbackPlatform platform(json::array({{{"status", 200}, {"body", "{}"}}}));
    // Cut off in the middle, so it can't be read as a record. There is no token to send, which is
    // why no request is expected, but the item must still go.
    ASSERT_TRUE(secret_tool_store("{\"v\":1"));
    auto ctx = context(platform.platform());
    const auto result = sign_out_everywhere(ctx);
    ASSERT_TRUE(result);
    EXPECT_FALSE(*result);
    EXPECT_EQ(item_count(), 0);
    EXPECT_GT(read_signed_out_at(dir), 0);
    EXPECT_TRUE(platform.requests().empty());
}

TEST_F(SignOut, ValidRecordEndsThePlatformSession) {
    // The platform answers with an error on purpose: the local sign-out must still complete and
    // report the record as removed.
    LoopbackPlatform platform(json::array({{{"status", 500}, {"body", "{}"}}}));
    auto ctx = context(platform.platform());
    ASSERT_TRUE(vault_store(ctx, record_text()));
    const auto result = sign_out_everywhere(ctx);
    ASSERT_TRUE(result);
    EXPECT_TRUE(*result);
    EXPECT_EQ(item_count(), 0);
    EXPECT_GT(read_signed_out_at(dir), 0);
    const auto seen = platform.requests();
    // Exactly one request, so the 500 did not lead to a retry.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0]["path"], "/api/auth/logout");
    // Compared as text, so key order and spacing count as well as the values.
    EXPECT_EQ(seen[0]["body"], R"({"everywhere":true,"refreshToken":")" + token + R"("})");
    EXPECT_EQ(seen[0]["headers"]["user-agent"], "TorviDesktop-Signin/0.1.0");
}

TEST_F(SignOut, ValidRecordWithThePlatformUnreachable) {
    // The default context has no platform behind it, so the logout call fails without an answer.
    // The entry must go and the stamp must be written all the same.
    auto ctx = context();
    ASSERT_TRUE(vault_store(ctx, record_text()));
    const auto result = sign_out_everywhere(ctx);
    ASSERT_TRUE(result);
    EXPECT_TRUE(*result);
    EXPECT_EQ(item_count(), 0);
    EXPECT_GT(read_signed_out_at(dir), 0);
}

TEST_F(SignOut, LockHeldElsewhereTouchesNothing) {
    auto ctx = context();
    const std::string stored = record_text();
    ASSERT_TRUE(vault_store(ctx, stored));
    // SetUp leaves this directory uncreated, and write_file would not create it.
    fs::create_directories(dir);
    // The mere presence of this file means the lock is held; no other process is needed to play
    // the holder.
    write_file(dir / "device.lock", "1\n");
    write_file(dir / "signed-out-at", "5\n");
    // Shortened so that the test doesn't sit through the context's usual wait.
    ctx.lock_timeout = std::chrono::milliseconds(300);
    const auto result = sign_out_everywhere(ctx);
    ASSERT_FALSE(result);
    EXPECT_EQ(signin_error_text(result.error()), "busy");
    EXPECT_EQ(secret_tool_lookup(), stored);
    // The old stamp of 5 would have been replaced by a far larger one had the sign-out gone on.
    EXPECT_EQ(read_signed_out_at(dir), 5);
    // The file belongs to the other holder, so giving up must not remove it.
    EXPECT_TRUE(fs::exists(dir / "device.lock"));
}

TEST_F(SignOut, EachSignOutStampsLater) {
    auto ctx = context();
    ASSERT_TRUE(sign_out_everywhere(ctx));
    const auto first = read_signed_out_at(dir);
    ASSERT_TRUE(sign_out_everywhere(ctx));
    // Strictly later, even when both sign-outs fall within the same millisecond.
    EXPECT_GT(read_signed_out_at(dir), first);
}

// Every vault operation fails, none hangs, and a sign-out reports no-vault and leaves no stamp.
void expect_store_fails(const fs::path& dir) {
    auto ctx = signin_context({"https://localhost:1", ""});
    const auto loaded = load_shared_record(ctx);
    ASSERT_FALSE(loaded);
    // The error must carry a text, so that a failure can be told from its message.
    EXPECT_FALSE(loaded.error().empty());
    EXPECT_FALSE(vault_store(ctx, record_text()));
    EXPECT_FALSE(vault_delete(ctx));
    const auto result = sign_out_everywhere(ctx);
    ASSERT_FALSE(result);
    EXPECT_EQ(signin_error_text(result.error()), "no-vault");
    EXPECT_FALSE(fs::exists(dir / "signed-out-at"));
}

// Built on Session and not on Keyring, whose set-up and tear-down talk to a keyring that this kind
// of session doesn't have.
class NoBus : public Session {};
TEST_F(NoBus, StoreFailsAtOnce) { expect_store_fails(dir); }

// Also on plain Session: without a service behind the name there is no entry to clear.
class NoSecretService : public Session {};
TEST_F(NoSecretService, StoreFailsAtOnce) { expect_store_fails(dir); }

// The fake Secret Service (fake_secret_service.cpp) as a child that holds the service's name. When it
// goes, the child is killed and the name waited for until it is free, so that the next one can claim it.
class FakeSecretService {
public:
    // The arguments follow the program's own path, which is put in front as argv[0]. `args` is a
    // copy that lives until the child is started, so argv can point into its strings.
    explicit FakeSecretService(std::vector<std::string> args = {}) {
        args.insert(args.begin(), FAKE_SECRET_SERVICE);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, FAKE_SECRET_SERVICE, nullptr, nullptr, argv.data(), environ) != 0) return;
        int status = 0;
        // WUNTRACED makes the wait return when the child stops itself, which is its sign that it
        // holds the name. A child that exits instead also ends the wait, but leaves ready_ false.
        ready_ = ::waitpid(pid_, &status, WUNTRACED) == pid_ && WIFSTOPPED(status);
    }
    ~FakeSecretService() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        // The bus learns of the child's death through the closed connection, so the name can stay
        // taken for a moment after waitpid returns. The loop asks every 5 ms and gives up after 10
        // s.
        GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (bus && std::chrono::steady_clock::now() < deadline) {
            GVariant* owned = g_dbus_connection_call_sync(
                bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
                g_variant_new("(s)", "org.freedesktop.secrets"), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, -1,
                nullptr, nullptr);
            // Starts as false, so a call that brings no reply ends the wait as well.
            gboolean has_owner = false;
            if (owned) g_variant_get(owned, "(b)", &has_owner);
            if (owned) g_variant_unref(owned);
            if (!has_owner) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (bus) g_object_unref(bus);
    }
    // It holds the name and has stopped itself.
    bool ready() const { return ready_; }
    // Until this is called the child stays stopped: it owns the name but answers nothing.
    void resume() const { ::kill(pid_, SIGCONT); }

private:
    pid_t pid_ = -1;
    bool ready_ = false;
};

// A service that owns the name but never answers: the fake, left stopped.
TEST_F(NoSecretService, SilentServiceFailsWithinTheBound) {
    // Never resumed, so calls to it get no answer. SIGKILL works on a stopped process too, so the
    // destructor needs no resume.
    const FakeSecretService silent;
    ASSERT_TRUE(silent.ready()) << "the helper could not claim the name";
    const auto loaded = load_shared_record(context());
    ASSERT_FALSE(loaded);
    // The message has to name the time limit, which tells a timeout from some other failure that
    // came at once.
    EXPECT_NE(loaded.error().find("5 s"), std::string::npos) << loaded.error();
}

// A service without the encrypted transfer session: the read falls back to "plain" when, and only when,
// the service answers that it does not support the algorithm; any other refusal is an error.
TEST_F(NoSecretService, PlainSessionOnlyWhereTheEncryptedOneIsNotSupported) {
    const std::string stored = record_text();
    for (const std::string refusal : {"org.freedesktop.DBus.Error.NotSupported", "org.freedesktop.DBus.Error.Failed",
                                      "org.freedesktop.DBus.Error.AccessDenied"}) {
        // True for the first name in the list alone. The other two must fail even though the
        // service could have offered a plain session.
        const bool falls_back = refusal.ends_with("NotSupported");
        // A new service on each pass. The one before is gone by then, because its destructor waits
        // for the name to become free.
        const FakeSecretService service({refusal, stored});
        ASSERT_TRUE(service.ready()) << "the helper could not claim the name";
        service.resume();
        // Read twice: once raw, to see which algorithm was used, and once as a record, to show
        // that the normal path takes the same fallback.
        const auto read = read_vault_secret_for_tests(context());
        const auto loaded = load_shared_record(context());
        if (falls_back) {
            ASSERT_TRUE(read) << read.error();
            EXPECT_EQ(read->algorithm, "plain");
            EXPECT_EQ(read->secret, stored);
            ASSERT_TRUE(loaded && *loaded);
            EXPECT_EQ((*loaded)->refresh_token, token);
        } else {
            ASSERT_FALSE(read) << refusal;
            // The service's own error name must reach the caller; a general failure text would not
            // do.
            EXPECT_NE(read.error().find(refusal), std::string::npos) << read.error();
            EXPECT_FALSE(loaded);
        }
    }
}

// The command-line modes as a process. The program's platform is the loopback one on port 8443.
class Cli : public Keyring {
protected:
    // The path serves both as the program to start and as argv[0]. Standard input is empty, and
    // `env` changes just the variables it names.
    Finished cli(std::vector<std::string> argv, const std::map<std::string, std::optional<std::string>>& env = {},
                 const std::string& program = SIGNIN_CLI_PROGRAM) {
        argv.insert(argv.begin(), program);
        return run(program, argv, {}, env);
    }
    void store(const std::string& text) { ASSERT_TRUE(vault_store(context(), text)); }
};

// All three are compared in full, and `err` is empty by default, so a success must also be silent
// on standard error.
void expect_output(const Finished& done, int code, const std::string& out, const std::string& err = "") {
    EXPECT_EQ(done.code, code);
    EXPECT_EQ(done.out, out);
    EXPECT_EQ(done.err, err);
}

TEST_F(Cli, StateMode) {
    // Being signed out is an answer and not a failure, hence exit code 0.
    expect_output(cli({"--torvi-signin-state"}), 0, "shared sign-in: signed out\n");
    ASSERT_TRUE(secret_tool_store("{not a record"));
    expect_output(cli({"--torvi-signin-state"}), 0, "shared sign-in: signed out\n");
    const std::string stored = record_text();
    store(stored);
    // Anywhere on the command line, the program path too; the state flag wins over the sign-out flag.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--torvi-signin-state"},
                                                 {"https://localhost:8443/x", "--torvi-signin-state", "y"},
                                                 {"--torvi-signout", "--torvi-signin-state"},
                                                 {"--torvi-signin-state", "--torvi-signout"}})
        expect_output(cli(args), 0, "shared sign-in: signed in\n");
    // Here the flag itself is argv[0]: run() starts the program by its path but hands it a command
    // line that has no other element.
    expect_output(run(SIGNIN_CLI_PROGRAM, {"--torvi-signin-state"}), 0, "shared sign-in: signed in\n");
    // The variable does not change what this mode reports; the entry still counts.
    expect_output(cli({"--torvi-signin-state"}, {{"TORVI_SHARED_SIGNIN", "0"}}), 0, "shared sign-in: signed in\n");
    // Asking for the state changes nothing: the entry is as it was stored and no stamp was
    // written.
    EXPECT_EQ(secret_tool_lookup(), stored);
    EXPECT_FALSE(fs::exists(dir / "signed-out-at"));
}

TEST_F(Cli, SignOutMode) {
    // The port is fixed, because the program, unlike the library calls above, can't be given the
    // address of a free one.
    LoopbackPlatform platform(json::array({{{"status", 200}, {"body", "{}"}}}), 8443);
    store(record_text());
    expect_output(cli({"--torvi-signout"}, {{"TORVI_SHARED_SIGNIN", "0"}}), 0,
                  "shared sign-in: signed out (record removed)\n");
    EXPECT_EQ(item_count(), 0);
    // Takes the first run's request out of the pipe, so the check at the end sees just what the
    // second run sent.
    const auto seen = platform.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0]["body"], R"({"everywhere":true,"refreshToken":")" + token + R"("})");
    const auto first = read_signed_out_at(dir);
    EXPECT_GT(first, 0);

    expect_output(cli({"--torvi-signout"}), 0, "shared sign-in: signed out (no record)\n");
    // A sign-out with no record to remove still moves the stamp on.
    EXPECT_GT(read_signed_out_at(dir), first);
    EXPECT_TRUE(platform.requests().empty());
}

TEST_F(Cli, NearMissesAreNoFlags) {
    const std::string stored = record_text();
    store(stored);
    // Each one is a flag with a single flaw: other case, a value attached, a space before or
    // after, one dash, or a missing last letter. Flags are matched whole, so none may trigger a
    // mode.
    for (const std::string arg : {"--TORVI-SIGNOUT", "--torvi-signout=1", "--torvi-signout ", "--torvi-signin-state=",
                                  " --torvi-signin-state", "-torvi-signout", "--torvi-signou"})
        expect_output(cli({arg}, {}, SIGNIN_CLI_DRIVER), 3, "start-up goes on\n");
    // With no arguments at all the driver must behave just as it does for the near misses.
    expect_output(cli({}, {}, SIGNIN_CLI_DRIVER), 3, "start-up goes on\n");
    EXPECT_EQ(secret_tool_lookup(), stored);
    EXPECT_FALSE(fs::exists(dir / "signed-out-at"));
}

TEST_F(Cli, SignOutFailures) {
    const std::string stored = record_text();
    store(stored);
    fs::create_directories(dir);
    write_file(dir / "device.lock", "1\n");
    expect_output(cli({"--torvi-signout"}), 2, "", "shared sign-in: sign-out failed (busy)\n");
    // Removed so that the next failure comes from the locked keyring and not from the lock file.
    fs::remove(dir / "device.lock");

    ASSERT_TRUE(LoginCollection::lock());
    expect_output(cli({"--torvi-signout"}), 2, "", "shared sign-in: sign-out failed (no-vault)\n");
    // The same locked keyring gives different results by mode: the state query reads the error as
    // signed out with code 0, while a sign-out must say that it failed.
    expect_output(cli({"--torvi-signin-state"}), 0, "shared sign-in: signed out\n");
    ASSERT_TRUE(LoginCollection::unlock());
    EXPECT_EQ(secret_tool_lookup(), stored);
    // Covers both failed runs: neither the busy one nor the one without a vault left a stamp.
    EXPECT_FALSE(fs::exists(dir / "signed-out-at"));
}

// Cli can't be used here because it clears the keyring around each test, so this suite starts from
// Session and brings its own small runner.
class CliNoBus : public Session {};

TEST_F(CliNoBus, StoreErrorsReadAsSignedOutOrNoVault) {
    const auto run_cli = [](const std::string& flag) { return run(SIGNIN_CLI_PROGRAM, {SIGNIN_CLI_PROGRAM, flag}); };
    expect_output(run_cli("--torvi-signin-state"), 0, "shared sign-in: signed out\n");
    expect_output(run_cli("--torvi-signout"), 2, "", "shared sign-in: sign-out failed (no-vault)\n");
}

}  // namespace
