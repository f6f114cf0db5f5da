// The shared directory, the device lock and the stamp, with real files.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "shared_signin/device_lock.hpp"
#include "shared_signin/shared_dir.hpp"
#include "shared_signin/stamp.hpp"

using namespace shared_signin;
namespace fs = std::filesystem;
using namespace std::chrono;

namespace {

// Sets or unsets an environment variable for the life of the value.
class EnvVar {
public:
    // The old value is copied before the change, since setenv may invalidate the pointer getenv
    // returned. The name is kept as a bare pointer and must outlive the object; a null value
    // unsets the variable.
    EnvVar(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~EnvVar() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

private:
    const char* name_;
    // Empty when the variable was not set before, which the destructor must tell from a variable
    // set to an empty text: the first is unset again, the second set again.
    std::optional<std::string> old_;
};

// Gives each test a fresh directory of its own. `dir` is named but not created, so a test can
// check that the code under test creates it; tests that need it beforehand make it themselves.
class TempDir : public ::testing::Test {
protected:
    void SetUp() override {
        // An array rather than a pointer to a literal, because mkdtemp writes the chosen name over
        // the X's.
        char pattern[] = "/tmp/signin-test-XXXXXX";
        root = ::mkdtemp(pattern);
        dir = root / "shared";
    }
    void TearDown() override { fs::remove_all(root); }

    void write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
    std::string read(const fs::path& path) {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void set_mtime(const fs::path& path, system_clock::time_point when) {
        const auto ns = duration_cast<nanoseconds>(when.time_since_epoch()).count();
        const timespec times[2] = {{ns / 1000000000, ns % 1000000000}, {ns / 1000000000, ns % 1000000000}};
        // A fatal failure here leaves only this helper; the calling test goes on.
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }

    fs::path root, dir;
};

TEST(SigninDir, FromTheEnvironment) {
    struct Case {
        const char *own, *runtime, *tmp, *home;
        std::string expected;
    };
    // A chosen TORVI_SIGNIN_DIR is taken as it stands. Otherwise the parent is XDG_RUNTIME_DIR,
    // then TMPDIR, then /tmp, and HOME decides the suffix: "abc" gives the same one under /var/tmp
    // and /run/u, while an unset, empty or non-Unicode HOME shares another.
    const Case cases[] = {
        {"/own/dir", "/run/u", nullptr, "abc", "/own/dir"},
        {"", nullptr, nullptr, nullptr, "/tmp/torvi-signin-84222325"},
        {"", nullptr, "/var/tmp", "abc", "/var/tmp/torvi-signin-0541574b"},
        {nullptr, "/run/u", "/var/tmp", "abc", "/run/u/torvi-signin-0541574b"},
        {nullptr, "", nullptr, "", "/tmp/torvi-signin-84222325"},
        {nullptr, "/run/u", nullptr, "\xFF", "/run/u/torvi-signin-84222325"},  // not Unicode: empty
    };
    for (const auto& c : cases) {
        // A null unsets the variable, so the environment the tests run in cannot leak into a row.
        // The guards end with the iteration and put the old values back before the next one.
        EnvVar own("TORVI_SIGNIN_DIR", c.own), runtime("XDG_RUNTIME_DIR", c.runtime), tmp("TMPDIR", c.tmp),
            home("HOME", c.home);
        EXPECT_EQ(signin_dir().string(), c.expected);
    }
}

TEST(StaleLock, ClaimLastsTwentySeconds) {
    const auto now = system_clock::now();
    // The bound itself still counts as held: 20 s is not stale, 20.001 s is.
    EXPECT_FALSE(is_stale_lock(now, now - seconds(20)));
    EXPECT_TRUE(is_stale_lock(now, now - seconds(20) - milliseconds(1)));
    EXPECT_FALSE(is_stale_lock(now, now - seconds(19)));
    // A time in the future gives a negative age, which is below the bound.
    EXPECT_FALSE(is_stale_lock(now, now + hours(1)));
}

TEST_F(TempDir, LockIsExclusiveAndReleasedOnce) {
    auto lock = acquire_device_lock(dir, seconds(3));
    ASSERT_TRUE(lock) << lock.error().text;
    EXPECT_TRUE(lock->held());
    EXPECT_EQ(read(dir / "device.lock"), std::to_string(::getpid()) + "\n");
    struct stat st {};
    ASSERT_EQ(::stat(dir.c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions; the directory made by the lock
    // is open to its owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // The refusal holds within one process too: the claim belongs to the lock value, not to the
    // process that made it.
    const auto second = acquire_device_lock(dir, milliseconds(200));
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error().kind, LockError::Kind::timed_out);

    release_device_lock(*lock);
    EXPECT_FALSE(fs::exists(dir / "device.lock"));
    auto third = acquire_device_lock(dir, milliseconds(200));
    ASSERT_TRUE(third);
    release_device_lock(*lock);  // a second release must not remove the new holder's file
    EXPECT_TRUE(fs::exists(dir / "device.lock"));
}

TEST_F(TempDir, LockReleasedWhenTheValueGoes) {
    { auto lock = acquire_device_lock(dir, seconds(1)); ASSERT_TRUE(lock); }
    EXPECT_FALSE(fs::exists(dir / "device.lock"));
}

TEST_F(TempDir, StaleLockFileIsTakenOverOthersWait) {
    fs::create_directories(dir);
    struct Case {
        duration<double> age;
        bool taken;
    };
    // Each wait lasts 300 ms, so the 19 s row ends at about 19.3 s, still under the limit. A
    // longer wait could let that file go stale midway and turn the expected timeout into a
    // takeover.
    const Case cases[] = {
        {seconds(20) + milliseconds(1), true},
        {seconds(60), true},
        {seconds(19), false},
        {-hours(1), false},  // in the future: never stale
    };
    for (const auto& c : cases) {
        write(dir / "device.lock", "1\n");
        set_mtime(dir / "device.lock", system_clock::now() - duration_cast<system_clock::duration>(c.age));
        auto lock = acquire_device_lock(dir, milliseconds(300));
        EXPECT_EQ(lock.has_value(), c.taken) << c.age.count();
        if (!lock) {
            EXPECT_EQ(lock.error().kind, LockError::Kind::timed_out);
        }
        // Clears the planted or taken file so that the next row starts from its own. A lock taken
        // in this row is still alive here, and its destructor then finds no file to remove.
        fs::remove(dir / "device.lock");
    }
}

TEST_F(TempDir, ReleaseAfterATakeoverLeavesTheSuccessorsFile) {
    auto first = acquire_device_lock(dir, seconds(1));
    ASSERT_TRUE(first);
    // The first holder overstays its 20 s and a successor takes the lock over.
    set_mtime(dir / "device.lock", system_clock::now() - seconds(60));
    auto successor = acquire_device_lock(dir, seconds(1));
    ASSERT_TRUE(successor);
    struct stat taken {};
    ASSERT_EQ(::stat((dir / "device.lock").c_str(), &taken), 0);

    release_device_lock(*first);
    struct stat after {};
    ASSERT_EQ(::stat((dir / "device.lock").c_str(), &after), 0) << "the late release removed the successor's file";
    // The same inode shows that the file was left alone. Existence by itself would also hold if
    // the file had been removed and made anew.
    EXPECT_EQ(after.st_ino, taken.st_ino);
    // The successor's claim must still keep others out after the late release.
    EXPECT_FALSE(acquire_device_lock(dir, milliseconds(100)));
    release_device_lock(*successor);
    EXPECT_FALSE(fs::exists(dir / "device.lock"));
}

TEST_F(TempDir, StaleLockIsTakenOverByOneWaiterOnly) {
    // Waiters released at once on a stale lock file: at most one may hold the lock. A holder keeps it to
    // its exit, so every other waiter must time out.
    constexpr int trials = 12, waiters = 16;
    // Repeated because a race in the takeover depends on timing and may not show in a single
    // round.
    for (int trial = 0; trial < trials; ++trial) {
        fs::create_directories(dir);
        write(dir / "device.lock", "1\n");
        set_mtime(dir / "device.lock", system_clock::now() - seconds(60));
        int gate[2];
        ASSERT_EQ(::pipe(gate), 0);
        std::vector<pid_t> children;
        for (int w = 0; w < waiters; ++w) {
            const pid_t pid = ::fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                ::close(gate[1]);
                char c;
                // The read returns only when no write end of the pipe is open. Hence each child
                // closes its own copy first, and the parent closes the last one after it has
                // forked them all, which starts the waiters together.
                [[maybe_unused]] const auto n = ::read(gate[0], &c, 1);  // the end of the file opens the gate
                // The holder's file must outlast the other waiters' 300 ms. A release on exit
                // would let a second waiter take the lock properly and be counted as another
                // holder; the new file is far too young to go stale meanwhile.
                auto lock = acquire_device_lock(dir, milliseconds(300));
                ::_exit(lock ? 0 : 1);  // the lock is kept: no release on _exit
            }
            children.push_back(pid);
        }
        ::close(gate[0]);
        ::close(gate[1]);
        int holders = 0;
        for (pid_t pid : children) {
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            ASSERT_TRUE(WIFEXITED(status));
            if (WEXITSTATUS(status) == 0) ++holders;
        }
        // Exactly one: two would mean a shared lock, none that the stale file was not taken over.
        ASSERT_EQ(holders, 1) << "trial " << trial;
        fs::remove_all(dir);
    }
}

TEST_F(TempDir, SymlinkedOrForeignDirectoryIsRefused) {
    // Unset, so that the directory does not count as chosen by the user. A chosen one is held to
    // looser rules, as the next test shows.
    EnvVar unset("TORVI_SIGNIN_DIR", nullptr);
    fs::create_directories(root / "elsewhere");
    fs::create_symlink(root / "elsewhere", dir);
    auto lock = acquire_device_lock(dir, seconds(1));
    ASSERT_FALSE(lock);
    EXPECT_EQ(lock.error().kind, LockError::Kind::io);
    EXPECT_FALSE(fs::exists(root / "elsewhere" / "device.lock"));
    // Bait behind the link: reading 77 instead of 0, or finding it changed after the write, would
    // show that the link was followed.
    write(root / "elsewhere" / "signed-out-at", "77\n");
    EXPECT_EQ(read_signed_out_at(dir), 0);
    write_signed_out_at(dir);
    EXPECT_EQ(read(root / "elsewhere" / "signed-out-at"), "77\n");

    // A trailing slash must not make the link followed either.
    EXPECT_FALSE(acquire_device_lock(dir.string() + "/", seconds(1)));

    // The checks above have already run at this point; the skip drops just the part that needs
    // chown.
    if (::geteuid() != 0) GTEST_SKIP() << "giving a directory to another user needs root";
    const fs::path foreign = root / "foreign";
    fs::create_directories(foreign);
    ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
    // Reuses `lock`, which held an error until now, so no earlier claim is replaced.
    lock = acquire_device_lock(foreign, seconds(1));
    ASSERT_FALSE(lock);
    EXPECT_EQ(lock.error().kind, LockError::Kind::io);
    write(foreign / "signed-out-at", "77\n");
    EXPECT_EQ(read_signed_out_at(foreign), 0);
}

TEST_F(TempDir, ChosenDirectoryIsUsedAsGiven) {
    // The user named it: a link is followed and the owner is not asked.
    fs::create_directories(root / "elsewhere");
    fs::create_symlink(root / "elsewhere", dir);
    // The variable names the very path passed to the calls below, which is what makes it a chosen
    // directory.
    EnvVar own("TORVI_SIGNIN_DIR", dir.c_str());
    {
        auto lock = acquire_device_lock(dir, seconds(1));
        ASSERT_TRUE(lock) << lock.error().text;
        EXPECT_TRUE(fs::exists(root / "elsewhere" / "device.lock"));
    }
    write_signed_out_at(dir);
    EXPECT_GT(read_signed_out_at(dir), 0);
    EXPECT_TRUE(fs::exists(root / "elsewhere" / "signed-out-at"));

    // A missing one is still made, private.
    const fs::path fresh = root / "new" / "dir";
    // Guards are destroyed in reverse order, so this one puts `dir` back first and `own` then
    // restores the value from before the test.
    EnvVar chosen("TORVI_SIGNIN_DIR", fresh.c_str());
    // The lock is a temporary and is released at the end of this statement; the directory stays
    // for the check of its mode. Both levels, new and dir, were missing.
    ASSERT_TRUE(acquire_device_lock(fresh, seconds(1)));
    struct stat st {};
    ASSERT_EQ(::stat(fresh.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    if (::geteuid() != 0) GTEST_SKIP() << "giving a directory to another user needs root";
    const fs::path foreign = root / "foreign";
    fs::create_directories(foreign);
    ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
    EnvVar given("TORVI_SIGNIN_DIR", foreign.c_str());
    // The same owner that is refused for a derived directory is accepted for a chosen one.
    EXPECT_TRUE(acquire_device_lock(foreign, seconds(1)));
}

TEST_F(TempDir, LockAndStampFilesAreNotFollowed) {
    fs::create_directories(dir);
    write(root / "target", "5\n");
    fs::create_symlink(root / "target", dir / "signed-out-at");
    EXPECT_EQ(read_signed_out_at(dir), 0);
    write_signed_out_at(dir);
    EXPECT_EQ(read(root / "target"), "5\n");

    // The target does not exist. Creating the lock through the link would make it, so its absence
    // below shows that the link was not followed.
    fs::create_symlink(root / "lock-target", dir / "device.lock");
    EXPECT_FALSE(acquire_device_lock(dir, milliseconds(100)));
    EXPECT_FALSE(fs::exists(root / "lock-target"));
}

TEST_F(TempDir, StampParsing) {
    fs::create_directories(dir);
    // Text that is not one whole number, or is outside the 64-bit signed range, reads as 0. The
    // white space row is split into two literals because a hex escape takes every hex digit after
    // it, and would swallow the 9. In the last row 63 spaces and "42" make 65 bytes; the result is
    // 0 and not 4, so an overlong text is refused rather than cut.
    const std::pair<std::string, std::int64_t> cases[] = {
        {" 42\n", 42},     {"+7", 7},  {"-5", -5}, {"4 2", 0}, {"", 0},  {"x", 0},
        {"\xC2\xA0" "9\xE2\x80\x83", 9},  // Unicode white space is trimmed too
        {"9223372036854775807", INT64_MAX}, {"9223372036854775808", 0}, {"-9223372036854775808", INT64_MIN},
        {"+", 0},          {"--1", 0}, {"1\xFF", 0},
        {std::string(62, ' ') + "42", 42}, {std::string(63, ' ') + "42", 0},  // at most 64 bytes are read
    };
    for (const auto& [text, value] : cases) {
        write(dir / "signed-out-at", text);
        EXPECT_EQ(read_signed_out_at(dir), value) << text;
    }
    fs::remove(dir / "signed-out-at");
    EXPECT_EQ(read_signed_out_at(dir), 0);
    EXPECT_EQ(read_signed_out_at(root / "missing"), 0);
}

TEST_F(TempDir, StampThatIsNoRegularFileReadsZeroAtOnce) {
    fs::create_directories(dir);
    const fs::path stamp = dir / "signed-out-at";
    ASSERT_EQ(::mkfifo(stamp.c_str(), 0600), 0);
    // A reader blocked on the FIFO is let go by a writer opening it, so that a failure ends.
    auto reading = std::async(std::launch::async, [&] {
        const auto read = read_signed_out_at(dir);
        // Run in the same task because the write may also read the present stamp, and could block
        // on the FIFO as well.
        write_signed_out_at(dir);
        return read;
    });
    if (reading.wait_for(seconds(5)) != std::future_status::ready) {
        ADD_FAILURE() << "the stamp read blocked on a FIFO";
        // Two rounds, one for the read and one for the write, as either may be stuck. O_NONBLOCK
        // keeps this open from blocking in turn when no reader is there. Without the release,
        // get() below would wait forever.
        for (int i = 0; i < 2 && reading.wait_for(milliseconds(100)) != std::future_status::ready; ++i)
            ::close(::open(stamp.c_str(), O_WRONLY | O_NONBLOCK));
    }
    EXPECT_EQ(reading.get(), 0);
    EXPECT_GT(read_signed_out_at(dir), 0);  // the write put a regular stamp in its place
}

// The cases fit one rule: the new stamp is the larger of the clock and the old stamp plus one.
// Stamps therefore grow even when the clock stands still or lies behind.
TEST_F(TempDir, StampGrowsStrictly) {
    // Missing directory: created; the stamp is the clock.
    const auto before = now_ms();
    write_signed_out_at(dir);
    const auto first = read_signed_out_at(dir);
    EXPECT_GE(first, before);
    EXPECT_EQ(read(dir / "signed-out-at"), std::to_string(first) + "\n");

    // A stamp ahead of the clock: one more.
    const auto ahead = now_ms() + 3600000;
    write(dir / "signed-out-at", std::to_string(ahead) + "\n");
    write_signed_out_at(dir);
    EXPECT_EQ(read_signed_out_at(dir), ahead + 1);

    // The largest value wraps, so the clock wins.
    write(dir / "signed-out-at", std::to_string(std::numeric_limits<std::int64_t>::max()));
    // The largest value plus one wraps to the smallest, which is less than the clock. Taken before
    // the write, this reading is a lower bound for the new stamp; the minute added below leaves
    // room for a slow run.
    const auto clock = now_ms();
    write_signed_out_at(dir);
    EXPECT_GE(read_signed_out_at(dir), clock);
    EXPECT_LT(read_signed_out_at(dir), clock + 60000);

    // Two writes within one millisecond still differ.
    write_signed_out_at(dir);
    const auto a = read_signed_out_at(dir);
    write_signed_out_at(dir);
    // Written back to back, both may see the same millisecond; the second is then the first plus
    // one.
    EXPECT_GT(read_signed_out_at(dir), a);
}

TEST_F(TempDir, FailedStampWriteKeepsTheOldStamp) {
    // A file size limit cuts the new stamp short, as a full disk would; the old stamp must survive whole
    // rather than turn into a shorter, smaller number.
    fs::create_directories(dir);
    // 19 digits and a newline, 20 bytes, and far ahead of the clock, so the next stamp must be
    // this number plus one and just as long.
    const std::string old = "9000000000000000000\n";
    write(dir / "signed-out-at", old);
    // The size limit and the ignored signal stay with a process once set, so a child takes them on
    // and the test's own process keeps writing freely.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // By default the signal ends the process at the limit. Ignored, it lets the write fail
        // with an error that the code under test has to handle.
        std::signal(SIGXFSZ, SIG_IGN);
        // Eight of the 20 bytes fit. Written in place, the stamp would become 90000000, a much
        // smaller number.
        const rlimit limit{8, 8};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        write_signed_out_at(dir);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(read(dir / "signed-out-at"), old);
    // Nothing is left beside the stamp, and the next write goes through.
    write_signed_out_at(dir);
    EXPECT_EQ(read_signed_out_at(dir), 9000000000000000001);
    // One entry, the stamp itself: a temporary file left by the failed write would make it two.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

}  // namespace
