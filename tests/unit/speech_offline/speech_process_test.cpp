#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <glib.h>

#include "main/speech_process.hpp"

// A program that cannot be started is reported with the system's own text for the error.
TEST(SpeechStart, FailureGivesTheSystemText) {
    char folder_template[] = "/tmp/speech-start-XXXXXX";
    const char* folder = mkdtemp(folder_template);
    ASSERT_NE(folder, nullptr);
    const std::string not_executable = std::string(folder) + "/spd-say";
    std::ofstream(not_executable) << "#!/bin/sh\n";
    ASSERT_EQ(chmod(not_executable.c_str(), 0644), 0);

    const struct {
        std::string program;
        int error;
    } cases[] = {
        {std::string(folder) + "/missing", ENOENT},
        {not_executable, EACCES},
    };
    for (const auto& c : cases) {
        const auto started = speech_start({c.program, "--", "hi"});
        ASSERT_FALSE(started) << c.program;
        EXPECT_EQ(started.error(), g_strerror(c.error)) << c.program;
    }
    std::remove(not_executable.c_str());
    rmdir(folder);
}
