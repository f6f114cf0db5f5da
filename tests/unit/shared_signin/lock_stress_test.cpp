// Several processes take the device lock many times and write stamps under it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "shared_signin/device_lock.hpp"
#include "shared_signin/stamp.hpp"

using namespace shared_signin;
namespace fs = std::filesystem;

namespace {

constexpr int processes = 6;
constexpr int rounds = 50;

enum Exit { ok = 0, no_lock = 10, two_holders = 11, not_increasing = 12 };

// One contender: under the lock, a marker file must be absent (else someone else holds the lock too), and
// the stamp must grow. Each stamp written is logged.
int contend(const fs::path& dir, const fs::path& log) {
    std::ofstream out(log);
    for (int i = 0; i < rounds; ++i) {
        auto lock = acquire_device_lock(dir, std::chrono::seconds(20));
        if (!lock) return no_lock;
        const int marker = ::open((dir / "holder").c_str(), O_CREAT | O_EXCL | O_WRONLY, 0600);
        if (marker < 0) return two_holders;
        ::close(marker);
        const auto before = read_signed_out_at(dir);
        write_signed_out_at(dir);
        const auto after = read_signed_out_at(dir);
        if (after <= before) return not_increasing;
        out << after << "\n" << std::flush;
        fs::remove(dir / "holder");
        release_device_lock(*lock);
    }
    return ok;
}

TEST(DeviceLockStress, OneHolderAtATimeAndNoStampLost) {
    char pattern[] = "/tmp/signin-stress-XXXXXX";
    const fs::path root = ::mkdtemp(pattern);
    const fs::path dir = root / "shared";
    std::vector<pid_t> children;
    for (int p = 0; p < processes; ++p) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) ::_exit(contend(dir, root / ("log-" + std::to_string(p))));
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), ok);
    }
    std::set<std::int64_t> all;
    for (int p = 0; p < processes; ++p) {
        std::ifstream in(root / ("log-" + std::to_string(p)));
        std::vector<std::int64_t> own;
        for (std::int64_t v; in >> v;) own.push_back(v);
        EXPECT_EQ(own.size(), static_cast<std::size_t>(rounds));
        EXPECT_TRUE(std::is_sorted(own.begin(), own.end()));
        all.insert(own.begin(), own.end());
    }
    // Every sign-out got a stamp of its own, and the file holds the newest.
    EXPECT_EQ(all.size(), static_cast<std::size_t>(processes * rounds));
    EXPECT_EQ(read_signed_out_at(dir), *all.rbegin());
    EXPECT_FALSE(fs::exists(dir / "device.lock"));
    fs::remove_all(root);
}

}  // namespace
