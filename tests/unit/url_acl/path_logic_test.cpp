#include <gtest/gtest.h>

#include "plugins/path_logic.hpp"

namespace {

namespace logic = deskview::detail::path_logic;

// nullptr: an error is expected.
void expect(const std::expected<std::string, std::string>& got, const char* want, const std::string& what) {
    if (want) {
        ASSERT_TRUE(got) << what << ": " << got.error();
        EXPECT_EQ(*got, want) << what;
    } else {
        EXPECT_FALSE(got) << what << " gave " << *got;
    }
}

TEST(PathLogic, NameParts) {
    struct Case {
        const char* path;
        const char* base;
        const char* dir;
        const char* ext;
    };
    for (const auto& c : std::initializer_list<Case>{
             {"/path/to/app.conf", "app.conf", "/path/to", "conf"},
             {"/path/to/dir/", "dir", "/path/to", nullptr},
             {"/path//to/./file.tar.gz", "file.tar.gz", "/path/to", "gz"},
             {"file.txt", "file.txt", "", "txt"},
             {"/file", "file", "/", nullptr},
             {"/home/u/.profile", ".profile", "/home/u", nullptr},
             {"/a/name.", "name.", "/a", ""},
             {"/a/b/..", nullptr, "/a/b", nullptr},
             {"/", nullptr, nullptr, nullptr},
             {"", nullptr, nullptr, nullptr},
         }) {
        expect(logic::basename(c.path, std::nullopt), c.base, std::string("basename ") + c.path);
        expect(logic::dirname(c.path), c.dir, std::string("dirname ") + c.path);
        expect(logic::extname(c.path), c.ext, std::string("extname ") + c.path);
    }
    expect(logic::basename("/path/to/app.conf", ".conf"), "app", "basename with ext");
    expect(logic::basename("/path/to/app.conf", ".txt"), "app.conf", "basename with another ext");
    expect(logic::basename("/path/.conf", ".conf"), ".conf", "basename that is only the ext");
    EXPECT_TRUE(logic::is_absolute("/a"));
    EXPECT_FALSE(logic::is_absolute("a/b"));
    EXPECT_FALSE(logic::is_absolute(""));
}

TEST(PathLogic, NormalizeJoinResolve) {
    for (const auto& [in, out] : std::initializer_list<std::pair<const char*, const char*>>{
             {"/foo/bar//baz/asdf/quux/..", "/foo/bar/baz/asdf"},
             {"/../a/./b/", "/a/b/"},
             {"a/../../b", "../b"},
             {"../../x/..", "../.."},
             {"a/..", "."},
             {"a/../", "./"},
             {"", "."},
             {"//", "/"},
         })
        EXPECT_EQ(logic::normalize(in), out) << in;

    EXPECT_EQ(logic::join({"/foo", "bar", "baz/asdf", "quux", ".."}), "/foo/bar/baz/asdf");
    EXPECT_EQ(logic::join({"a", "", "/b/", "../c"}), "a/c");
    EXPECT_EQ(logic::join({}), ".");

    EXPECT_EQ(logic::resolve({"/foo/bar", "./baz"}, "/cwd"), "/foo/bar/baz");
    EXPECT_EQ(logic::resolve({"/foo/bar", "/tmp/file/"}, "/cwd"), "/tmp/file");
    EXPECT_EQ(logic::resolve({"www", "static/../img"}, "/cwd/x"), "/cwd/x/www/img");
    EXPECT_EQ(logic::resolve({}, "/cwd"), "/cwd");
    EXPECT_EQ(logic::resolve({"../../../.."}, "/cwd"), "/");
}

TEST(PathLogic, BaseDirectories) {
    logic::Folders f;
    f.home = "/home/u";
    f.data = "/home/u/.local/share";
    f.config = "/home/u/.config";
    f.cache = "/home/u/.cache";
    f.temp = "/tmp";
    f.executable_dir = "/opt/app";
    f.identifier = "io.example.app";
    f.downloads = "/home/u/Downloads";
    for (const auto& [kind, want] : std::initializer_list<std::pair<std::uint64_t, const char*>>{
             {2, "/home/u/.cache"},
             {3, "/home/u/.config"},
             {4, "/home/u/.local/share"},
             {7, "/home/u/Downloads"},
             {11, "/opt/app"},
             {12, "/tmp"},
             {13, "/home/u/.config/io.example.app"},
             {14, "/home/u/.local/share/io.example.app"},
             {16, "/home/u/.cache/io.example.app"},
             {17, "/home/u/.local/share/io.example.app/logs"},
             {19, "/home/u/.local/bin"},
             {21, "/home/u"},
             // unset user folders and XDG_RUNTIME_DIR, and numbers outside the table
             {1, nullptr},
             {22, nullptr},
             {0, nullptr},
             {24, nullptr},
         })
        expect(logic::base_directory(kind, f), want, "kind " + std::to_string(kind));
    f.runtime = "/run/user/0";
    expect(logic::base_directory(22, f), "/run/user/0", "runtime when set");
    EXPECT_EQ(logic::base_directory(1, f).error(), "path: the audio folder is not set");
}

}  // namespace
