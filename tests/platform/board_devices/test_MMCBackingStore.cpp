#include "platform/board_devices/MMCBackingStore.h"

#include "tests/platform/board_devices/CardTestSupport.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace test_mmc_backing_store {

using Meridan_NMS::MMCBackingStore;
using namespace card_test;

struct WindowCase
{
    char const* name;
    std::uint64_t fileSize;
    std::uint64_t window;
    std::uint64_t offset;
    std::uint64_t base;
    std::uint64_t length;
};

// Window sizes and the window made for an offset, with views at multiples of
// 64 KiB; the block at the offset lies in it.
TEST(MMCBackingStoreTest, WindowsHoldTheirOffsetsAndEndAtTheFile)
{
    WindowCase const cases[] = {
        {"ThreeMiB", 3 * kMiB, 2 * kMiB, 0x2FFE00, 0x200000, 0x100000},
        {"ThreeMiBFirstWindow", 3 * kMiB, 2 * kMiB, 0x1FFE00, 0, 0x200000},
        {"OneAndAHalfMiBAtOneMiB", 0x180000, 0x180000, 0x100000, 0, 0x180000},
        {"OneAndAHalfMiBAtHalfAMiB", 0x180000, 0x180000, 0x80000, 0x80000, 0x100000},
        {"SmallerThanTheGranularity", 0x3000, 0x10000, 0x2E00, 0, 0x3000},
        {"GranularityPlusABlock", 0x10200, 0x10000, 0x10000, 0x10000, 0x200},
        {"SixtyFourMiBLastBlock", 64 * kMiB, 2 * kMiB, 64 * kMiB - 512, 62 * kMiB, 2 * kMiB},
    };
    zg_test::TempDir dir("mmc_store");
    for (WindowCase const& c : cases) {
        SCOPED_TRACE(c.name);
        std::string const path = sparseImage(dir.file(c.name), c.fileSize);
        MMCBackingStore store(path);
        ASSERT_TRUE(store.hasFile());
        EXPECT_EQ(0, store.errorCode());
        EXPECT_FALSE(store.readOnly());
        EXPECT_EQ(c.fileSize, store.fileSize());
        EXPECT_EQ(c.window, store.windowSize());
        EXPECT_EQ(0 - c.window, store.windowMask());
        ASSERT_TRUE(store.mapWindow(c.offset));
        EXPECT_EQ(c.base, store.currentBase());
        EXPECT_EQ(c.length, store.currentLength());
        std::uint8_t* block = store.accessBlock(c.offset, 512);
        ASSERT_NE(nullptr, block);
        EXPECT_EQ(c.base, store.currentBase());
        // The block's bytes are the file's: written through the view, read
        // back by an independent reader of the file without any flush.
        std::memcpy(block, "card", 4);
        std::ifstream in(path, std::ios::binary);
        in.seekg(static_cast<std::streamoff>(c.offset));
        char read[4] = {};
        in.read(read, 4);
        EXPECT_EQ(0, std::memcmp(read, "card", 4));
    }
}

// An unaligned offset is taken down to its block.
TEST(MMCBackingStoreTest, BlockAddressesRoundDownToTheirBlock)
{
    zg_test::TempDir dir("mmc_store");
    MMCBackingStore store(sparseImage(dir.file("image"), 64 * kKiB));
    EXPECT_EQ(store.accessBlock(0x400, 512), store.accessBlock(0x5FF, 512));
    EXPECT_EQ(store.accessBlock(0, 512) + 0x400, store.accessBlock(0x401, 512));
}

// Seventeen windows touched in turn leave sixteen mapped, the current one
// among them; every block still reads and writes its own file bytes.
TEST(MMCBackingStoreTest, TheSeventeenthWindowEvictsOne)
{
    zg_test::TempDir dir("mmc_store");
    std::string const path = sparseImage(dir.file("image"), 34 * kMiB);
    MMCBackingStore store(path);
    for (std::uint64_t round = 0; round < 2; ++round) {
        for (std::uint64_t i = 0; i < 17; ++i) {
            SCOPED_TRACE(i);
            std::uint64_t const offset = i * 2 * kMiB + 0x1000;
            std::uint8_t* block = store.accessBlock(offset, 512);
            ASSERT_NE(nullptr, block);
            EXPECT_TRUE(store.currentWindowMapped());
            EXPECT_LE(store.mappedWindows(), 16u);
            if (round == 0)
                block[0] = static_cast<std::uint8_t>(i + 1);
            else
                EXPECT_EQ(i + 1, block[0]);
        }
        EXPECT_EQ(16u, store.mappedWindows());
    }
    std::string const bytes = fileBytes(path);
    for (std::uint64_t i = 0; i < 17; ++i)
        EXPECT_EQ(static_cast<char>(i + 1), bytes[i * 2 * kMiB + 0x1000]);
}

// The window of the block handed out last is never the one evicted, however
// many windows are mapped after it, until the block is released; the limits
// set the window size and count.
TEST(MMCBackingStoreTest, TheWindowOfABlockHandedOutStaysMapped)
{
    struct Case
    {
        char const* name;
        std::uint64_t fileSize;
        Meridan_NMS::MMCStoreLimits limits;
        std::uint64_t window;
    };
    Case const cases[] = {
        {"Defaults", 42 * kMiB, {}, 2 * kMiB},
        {"TwoSmallWindows", 1 * kMiB, {64 * kKiB, 2}, 64 * kKiB},
        {"ThreeWindowsOfTheGranularity", 1 * kMiB, {1, 3}, 64 * kKiB},
    };
    zg_test::TempDir dir("mmc_store");
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        std::string const path = sparseImage(dir.file(c.name), c.fileSize);
        MMCBackingStore store(path, c.limits);
        ASSERT_EQ(c.window, store.windowSize());
        std::uint64_t const windows = c.fileSize / c.window;
        std::uint64_t const handedOut = c.window + 512;
        std::uint8_t* const block = store.accessBlock(handedOut, 512);
        ASSERT_NE(nullptr, block);
        for (std::uint64_t round = 0; round < 3; ++round) {
            for (std::uint64_t i = 2; i < windows; ++i) {
                ASSERT_TRUE(store.mapWindow(i * c.window));
                EXPECT_LE(store.mappedWindows(), std::max<std::size_t>(c.limits.windows, 2));
            }
        }
        // Still the file's bytes: written through the block, read by another
        // reader of the file.
        std::memcpy(block, "held", 4);
        EXPECT_EQ("held", fileBytes(path).substr(handedOut, 4));
        store.releaseBlock();
        for (std::uint64_t i = 2; i < windows; ++i)
            ASSERT_TRUE(store.mapWindow(i * c.window));
        EXPECT_LE(store.mappedWindows(), std::max<std::size_t>(c.limits.windows, 2));
    }
}

struct FailureCase
{
    char const* name;
    int code;
    std::string text;
};

// Files the store cannot use, each with its error code and text; none
// leaves a file.
TEST(MMCBackingStoreTest, UnusableFilesLeaveNoFileAndSayWhy)
{
    zg_test::TempDir dir("mmc_store");
    std::string const empty = dir.write("empty", "");
    std::filesystem::create_directory(dir.file("folder"));
    std::string const locked = dir.write("locked", std::string(4096, 'x'));
    ::chmod(locked.c_str(), 0);
    ObeyFilePermissions obey;
    FailureCase const cases[] = {
        {"mmc.dat", 1, "no image file connected"},
        {"empty", -1, "CreateFileMapping failed (22)"},
        {"folder", -1, "CreateFileMapping failed (19)"},
        {"locked", -1, "Couldn't open '" + locked + "' (13)"},
    };
    for (FailureCase const& c : cases) {
        SCOPED_TRACE(c.name);
        std::string const name = std::string(c.name) == "mmc.dat" ? c.name : dir.file(c.name);
        MMCBackingStore store(name);
        EXPECT_FALSE(store.hasFile());
        EXPECT_EQ(0u, store.fileSize());
        EXPECT_EQ(c.code, store.errorCode());
        EXPECT_EQ(c.text, store.errorText());
        EXPECT_EQ(nullptr, store.accessBlock(0, 512));
    }
}

// A file that can only be read is opened and mapped read-only.
TEST(MMCBackingStoreTest, AReadOnlyFileIsMappedForReading)
{
    zg_test::TempDir dir("mmc_store");
    std::string const path = dir.write("image", std::string(8192, 'r'));
    ::chmod(path.c_str(), 0444);
    ObeyFilePermissions obey;
    MMCBackingStore store(path);
    ASSERT_TRUE(store.hasFile());
    EXPECT_TRUE(store.readOnly());
    std::uint8_t const* block = store.accessBlock(512, 512);
    ASSERT_NE(nullptr, block);
    EXPECT_EQ('r', block[511]);
}

// A file shortened under the store gives no view past its new end: the
// block of a window not yet mapped is refused, not a fault on access.
TEST(MMCBackingStoreTest, NoViewReachesPastAShortenedFile)
{
    zg_test::TempDir dir("mmc_store");
    std::string const path = sparseImage(dir.file("image"), 4 * kMiB);
    MMCBackingStore store(path);
    std::filesystem::resize_file(path, kMiB);
    EXPECT_EQ(nullptr, store.accessBlock(3 * kMiB, 512));
    EXPECT_EQ(-1, store.errorCode());
    EXPECT_EQ("map (off=0x200000) failed (6).", store.errorText());
    EXPECT_EQ(0u, store.currentLength());
}

// Padding appends zero bytes; a file that cannot be opened fails without a
// text.
TEST(MMCBackingStoreTest, PaddingAppendsZeroBytes)
{
    zg_test::TempDir dir("mmc_store");
    std::string const path = dir.write("image", std::string(0x100001, 'a'));
    std::string error = "unchanged";
    ASSERT_TRUE(MMCBackingStore::padImageFile(path, 0x7FFFF, error));
    EXPECT_EQ("", error);
    std::string const bytes = fileBytes(path);
    ASSERT_EQ(0x180000u, bytes.size());
    EXPECT_EQ('a', bytes[0x100000]);
    EXPECT_EQ(std::string(0x7FFFF, '\0'), bytes.substr(0x100001));

    EXPECT_FALSE(MMCBackingStore::padImageFile(dir.file("missing/image"), 16, error));
    EXPECT_EQ("", error);
}

}  // namespace test_mmc_backing_store
