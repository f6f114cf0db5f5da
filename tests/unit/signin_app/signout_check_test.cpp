// The sign-out check against a real stamp file in a temporary shared directory, with a recording window.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "signin/last_seen.hpp"
#include "signin/signout_watch.hpp"

namespace fs = std::filesystem;

namespace {

// Compared with the whole of stderr, so a second line or a changed word fails the test.
constexpr const char* wall_line =
    "[torvi-signin] signed out elsewhere: clearing this app's cookies and showing the sign-in wall\n";

// Logs each call in order and answers with the preset flags. The callbacks capture this, so the
// object must stay in place for as long as the WatchedWindow from ops() is used.
struct RecordingWindow {
    bool navigate_ok = true;
    bool answers_ok = true;
    std::vector<std::string> calls;

    WatchedWindow ops() {
        return {
            [this] { calls.push_back("clear"); },
            [this](const std::string& address) {
                calls.push_back("navigate " + address);
                return navigate_ok;
            },
            [this] {
                calls.push_back("url");
                return answers_ok;
            },
        };
    }
};

class SignoutCheck : public ::testing::Test {
protected:
    // The process id keeps test processes that run at the same time out of each other's directory.
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("signout-check-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        ::setenv("TORVI_SIGNIN_DIR", dir_.c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("TORVI_SIGNIN_DIR");
        fs::remove_all(dir_);
        // This value is shared by the whole process; left set, it would make a later test's stamp
        // look already seen.
        last_seen_signed_out_at = 0;
    }
    // Opening truncates the file, and the temporary stream closes at the end of the statement, so
    // a check that follows reads just this text.
    void write_stamp(const std::string& text) { std::ofstream(dir_ / "signed-out-at") << text; }

    fs::path dir_;
};

// One check: the stamp, the value seen before and the window's answers go in; the ordered calls,
// the result and the value seen afterwards are expected out.
struct CheckCase {
    const char* name;
    std::optional<std::string> stamp;  // the stamp file's text; nothing: no file
    std::int64_t last_seen;
    std::string start;
    bool navigate_ok;
    bool answers_ok;
    std::vector<std::string> calls;
    bool result;
    std::int64_t last_seen_after;
};

// Only a strictly greater stamp counts. With 4999 seen, "5000" clears, navigates and stores 5000;
// with 5000 seen, the window is merely asked for its URL, and that answer is the result. The new
// value is stored even when navigation is refused, so the same stamp does not trigger a second
// clearing. A start address that does not parse still clears, then falls back to the URL question.
TEST_F(SignoutCheck, ActsOnlyOnANewerStamp) {
    const std::string start = "https://localhost:8443/app/morvane?standalone=1&sv=1.0.0.2";
    const CheckCase cases[] = {
        {"newer", "5000", 4999, start, true, true, {"clear", "navigate " + start}, true, 5000},
        {"newer, navigation refused", "5000", 0, start, false, true, {"clear", "navigate " + start}, false, 5000},
        {"newer than a negative value", "-5", -6, start, true, true, {"clear", "navigate " + start}, true, -5},
        {"normalised before navigating", "7", 0, "HTTPS://LOCALHOST:8443/a/./b", true, true,
         {"clear", "navigate https://localhost:8443/a/b"}, true, 7},
        {"start address that does not parse", "7", 0, "not an address", true, false, {"clear", "url"}, false, 7},
        {"equal", "5000", 5000, start, true, true, {"url"}, true, 5000},
        {"older", "4000", 5000, start, true, true, {"url"}, true, 5000},
        {"equal, window gone", "5000", 5000, start, true, false, {"url"}, false, 5000},
        {"no stamp file", std::nullopt, 0, start, true, true, {"url"}, true, 0},
        {"malformed stamp", "4 2", 0, start, true, true, {"url"}, true, 0},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the "no stamp file" case would find the stamp of the case before it.
        fs::remove(dir_ / "signed-out-at");
        if (c.stamp) write_stamp(*c.stamp);
        last_seen_signed_out_at = c.last_seen;
        RecordingWindow window{c.navigate_ok, c.answers_ok, {}};

        testing::internal::CaptureStderr();
        const bool result = check_signed_out_elsewhere(window.ops(), c.start);
        const std::string log = testing::internal::GetCapturedStderr();

        EXPECT_EQ(result, c.result);
        EXPECT_EQ(window.calls, c.calls);
        EXPECT_EQ(last_seen_signed_out_at.load(), c.last_seen_after);
        // The line is expected exactly when cookies are cleared. front() needs a non-empty list,
        // so a new case must expect at least one call.
        EXPECT_EQ(log, c.calls.front() == "clear" ? wall_line : "");
    }
}

// The first check acts and remembers the stamp, so the second only asks for the URL. The trailing
// newline in the file does not spoil the number.
TEST_F(SignoutCheck, ASignOutIsActedOnOnce) {
    write_stamp("1700000000000\n");
    RecordingWindow window;
    const std::string start = "https://localhost:8443/app";
    EXPECT_TRUE(check_signed_out_elsewhere(window.ops(), start));
    EXPECT_TRUE(check_signed_out_elsewhere(window.ops(), start));
    EXPECT_EQ(window.calls, (std::vector<std::string>{"clear", "navigate " + start, "url"}));

    // Larger by one is enough to count as a new sign-out.
    write_stamp("1700000000001");
    window.calls.clear();
    EXPECT_TRUE(check_signed_out_elsewhere(window.ops(), start));
    EXPECT_EQ(window.calls, (std::vector<std::string>{"clear", "navigate " + start}));
}

}  // namespace
