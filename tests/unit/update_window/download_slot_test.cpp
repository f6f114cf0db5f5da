#include "main/download_slot.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

TEST(DownloadSlot, KeepsTheRecordBetweenHolders) {
    DownloadSlot slot;
    {
        auto guard = slot.lock();
        ASSERT_TRUE(guard);
        EXPECT_FALSE((*guard)->path);
        (*guard)->path = "/tmp/torvi-update/setup.deb";
        (*guard)->total = 8;
        (*guard)->received = 3;
    }
    auto guard = slot.lock();
    ASSERT_TRUE(guard);
    EXPECT_EQ((*guard)->path, "/tmp/torvi-update/setup.deb");
    EXPECT_EQ((*guard)->total, 8u);
    EXPECT_EQ((*guard)->received, 3u);
}

TEST(DownloadSlot, AHolderEndingByAnExceptionPoisonsItForGood) {
    DownloadSlot slot;
    EXPECT_THROW(
        {
            auto guard = slot.lock();
            ASSERT_TRUE(guard);
            throw std::runtime_error("holder failed");
        },
        std::runtime_error);
    EXPECT_TRUE(slot.poisoned());
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto again = slot.lock();
        ASSERT_FALSE(again);
        EXPECT_EQ(again.error(), "state poisoned");
    }
}

TEST(DownloadSlot, AnExceptionCaughtInsideTheHolderDoesNotPoison) {
    DownloadSlot slot;
    {
        auto guard = slot.lock();
        ASSERT_TRUE(guard);
        try {
            throw std::runtime_error("handled");
        } catch (const std::exception&) {
        }
    }
    EXPECT_TRUE(slot.lock());
}
