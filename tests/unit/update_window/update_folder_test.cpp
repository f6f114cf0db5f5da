#include "main/update_folder.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class UpdateFolder : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "update-folder-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
        folder = root / "torvi-update";
    }
    void TearDown() override { fs::remove_all(root); }

    static std::string contents(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static mode_t mode_of(const fs::path& path) {
        struct stat st{};
        ::lstat(path.c_str(), &st);
        return st.st_mode & 07777;
    }

    fs::path root;
    fs::path folder;
};

TEST_F(UpdateFolder, FollowsTmpdir) {
    const char* old = std::getenv("TMPDIR");
    const std::string saved = old ? old : "";
    ::setenv("TMPDIR", root.c_str(), 1);
    EXPECT_EQ(update_folder_path(), folder);
    ::setenv("TMPDIR", "", 1);
    EXPECT_EQ(update_folder_path(), fs::path("/tmp/torvi-update"));
    if (old) ::setenv("TMPDIR", saved.c_str(), 1); else ::unsetenv("TMPDIR");
}

TEST_F(UpdateFolder, CreatedPrivateWithParentsAndAcceptedAgain) {
    const fs::path deep = root / "a" / "b" / "torvi-update";
    ASSERT_TRUE(prepare_update_folder(deep));
    EXPECT_EQ(mode_of(deep), 0700u);

    ASSERT_TRUE(fs::create_directory(folder));
    fs::permissions(folder, fs::perms::all);
    ASSERT_TRUE(prepare_update_folder(folder));
    EXPECT_EQ(mode_of(folder), 0700u);
}

TEST_F(UpdateFolder, RefusesALinkOrAForeignFolder) {
    const fs::path elsewhere = root / "elsewhere";
    fs::create_directory(elsewhere);
    fs::create_directory_symlink(elsewhere, folder);
    auto linked = prepare_update_folder(folder);
    ASSERT_FALSE(linked);
    EXPECT_EQ(linked.error(), "Permission denied");
    fs::remove(folder);

    if (::geteuid() == 0) {  // only root can hand a folder to another user
        fs::create_directory(folder);
        ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
        auto foreign = prepare_update_folder(folder);
        ASSERT_FALSE(foreign);
        EXPECT_EQ(foreign.error(), "Permission denied");
    }
}

TEST_F(UpdateFolder, InstallerFileIsCreatedAnewAndAppended) {
    ASSERT_TRUE(prepare_update_folder(folder));
    const fs::path file = folder / "setup.deb";
    const std::vector<std::uint8_t> abc{'A', 'B', 'C'};

    EXPECT_EQ(append_to_installer(file, abc).error(), "No such file or directory");
    ASSERT_TRUE(create_installer_file(file));
    ASSERT_TRUE(append_to_installer(file, abc));
    ASSERT_TRUE(append_to_installer(file, abc));
    EXPECT_EQ(contents(file), "ABCABC");
    ASSERT_TRUE(create_installer_file(file));
    EXPECT_EQ(contents(file), "");

    // A file that stood at the name before (planted while the folder was open to others) and that
    // its owner keeps open is not the file written and started: it cannot reach the new one.
    const int planted = ::open(file.c_str(), O_WRONLY);
    ASSERT_GE(planted, 0);
    ASSERT_TRUE(create_installer_file(file));
    ASSERT_TRUE(append_to_installer(file, abc));
    ASSERT_EQ(::pwrite(planted, "EVIL", 4, 0), 4);
    ::close(planted);
    EXPECT_EQ(contents(file), "ABC");

    // Something the name cannot be created over is reported, not opened.
    fs::remove(file);
    fs::create_directory(file);
    EXPECT_EQ(create_installer_file(file).error(), "File exists");
}

TEST_F(UpdateFolder, NeverWritesThroughAPlantedLink) {
    ASSERT_TRUE(prepare_update_folder(folder));
    const fs::path victim = root / "victim";
    std::ofstream(victim) << "keep";
    const fs::path file = folder / "setup.deb";
    fs::create_symlink(victim, file);

    // The link is removed and a file of our own takes its place.
    ASSERT_TRUE(create_installer_file(file));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file)));
    fs::remove(file);
    fs::create_symlink(victim, file);
    EXPECT_FALSE(append_to_installer(file, std::vector<std::uint8_t>{'X'}));
    EXPECT_EQ(contents(victim), "keep");
}

}  // namespace
