#include <gtest/gtest.h>

#include <cstddef>
#include <new>

namespace {

// Far more than any machine can give, yet below what the allocation functions refuse by type.
constexpr std::size_t huge = std::size_t{1} << 60;

void* volatile sink = nullptr;

TEST(AllocationFailureDeathTest, EveryFormWritesTheSizeAndAborts) {
    EXPECT_DEATH(sink = ::operator new(huge), "memory allocation of 1152921504606846976 bytes failed");
    EXPECT_DEATH(sink = ::operator new[](huge, std::nothrow), "memory allocation of 1152921504606846976 bytes failed");
    EXPECT_DEATH(sink = ::operator new(huge + 1, std::align_val_t{64}),
                 "memory allocation of 1152921504606846977 bytes failed");
}

}  // namespace
