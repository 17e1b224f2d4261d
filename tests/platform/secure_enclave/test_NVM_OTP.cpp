/*
 * Drives the NVM_OTP memory block by bus, debugger and checkpoint, and compares what a read
 * returns, the contents the block holds and the bytes of its image file. Building a rig loads the
 * image or creates it, and later stores go through to the file at once, so a test can inspect the
 * file while the rig is still alive. Messages collect in the rig until `takeMessages` drains them,
 * so a test takes the expected ones before it checks for new ones. The temporary directory is
 * declared ahead of the rig and so outlives it.
 */
#include "Framework/zg/interfaces/CheckpointInterface.h"
#include "platform/secure_enclave/NVM_OTP.h"

#include "tests/platform/secure_enclave/NvmRig.h"
#include "tests/support/MemoryStreamInterface.h"

#include <csignal>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace test_nvm_otp {

using namespace enclave_test;
using zg_test::TempDir;

std::string const kName = "top.nvm";

// Joins four bytes in little-endian order: CF DF DF DF gives 0xDFDFDFCF. The caller must keep `at
// + 3` inside the string.
std::uint32_t word(std::string const& bytes, std::size_t at)
{
    std::uint32_t value = 0;
    // The cast to uint8_t comes first because char may be signed: 0xDF would then widen to
    // 0xFFFFFFDF, and its upper ones would swamp the bytes above it.
    for (unsigned b = 0; b < 4; ++b)
        value |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + b])) << (8 * b);
    return value;
}

TEST(NVM_OTP, NewImageHoldsTheFill)
{
    TempDir dir("nvm");
    std::string const image = dir.file("nvm_image.bin");
    NvmRig rig(image);
    std::string const bytes = fileBytes(image);
    ASSERT_EQ(bytes.size(), 8192u);
    EXPECT_EQ(bytes.substr(0, 8), std::string("\xCF\xDF\xDF\xDF\xDF\xDF\xDF\xCF", 8));
    EXPECT_EQ(bytes, defaultFill(8192));
    // The fill repeats every eight bytes, so words 0 and 4 differ: CF is the lowest byte of the
    // first and the highest byte of the second.
    EXPECT_EQ(rig.read(0), 0xDFDFDFCFu);
    EXPECT_EQ(rig.read(4), 0xCFDFDFDFu);
    EXPECT_TRUE(rig.takeMessages().empty());
}

TEST(NVM_OTP, ExistingImagesOfEveryLength)
{
    struct Case
    {
        std::size_t length;
        char const* warning;
        std::size_t lengthAfter;
    };
    // An empty file is filled to the device size without a warning. The short and the long file
    // are each reported and keep their own length.
    Case const cases[] = {
        {0, nullptr, 8192},
        {100, " - NVM OTP image file '%s' is smaller than the device", 100},
        {10000, " - NVM OTP image file '%s' is larger than the device", 10000},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.length);
        TempDir dir("nvm");
        std::string written(c.length, '\0');
        // With a factor of 7 the byte values repeat only every 256 bytes, so contents loaded at an
        // offset wrong by less than that would not compare equal.
        for (std::size_t i = 0; i < c.length; ++i)
            written[i] = static_cast<char>(i * 7 + 1);
        std::string const image = dir.write("image.bin", written);
        NvmRig rig(image);
        Messages expected;
        if (c.warning != nullptr) {
            std::string text = kName + c.warning;
            text.replace(text.find("%s"), 2, image);
            expected.emplace_back(text, 0);
        }
        EXPECT_EQ(rig.takeMessages(), expected);
        EXPECT_EQ(fileBytes(image).size(), c.lengthAfter);
        std::string contents(rig.block->contents().begin(), rig.block->contents().end());
        std::string want = defaultFill(8192);
        // The file's bytes replace the start of the fill: 100 bytes leave the fill from offset 100
        // on, while of 10000 bytes only the first 8192 are loaded.
        want.replace(0, std::min<std::size_t>(c.length, 8192), written.substr(0, 8192));
        EXPECT_EQ(contents, want);
    }
}

TEST(NVM_OTP, SizeNotAMultipleOfFour)
{
    TempDir dir("nvm");
    // The OTP range is set to 0 because its default is larger than ten bytes, and a range larger
    // than the device is reported as an error.
    NvmRig rig(dir.file("i.bin"), zg::Params{{"size", "10"}, {"otp_size", "0"}});
    // The fill is laid down in whole words: ten bytes hold two of them, and the last two bytes
    // stay zero.
    EXPECT_EQ(fileBytes(dir.file("i.bin")), std::string("\xCF\xDF\xDF\xDF\xDF\xDF\xDF\xCF\0\0", 10));
}

TEST(NVM_OTP, OneTimeProgrammableRangeOnlySetsBits)
{
    TempDir dir("nvm");
    std::string const image = dir.file("i.bin");
    // Both fill words are zero so that the bits start clear and the OR of successive writes can be
    // seen.
    NvmRig rig(image, zg::Params{{"otp_enabled", "true"}, {"fill1", "0"}, {"fill2", "0"}});
    rig.write(0x10, 0x0F);
    rig.write(0x10, 0xF0);
    EXPECT_EQ(rig.read(0x10), 0xFFu);
    rig.write(0x10, 0x0);
    EXPECT_EQ(rig.read(0x10), 0xFFu);
    // 0xB0 lies outside the programmable range, so the second write replaces the first: 0x5 then
    // 0xA reads 0xA, not 0xF.
    rig.write(0xB0, 0x5);
    rig.write(0xB0, 0xA);
    EXPECT_EQ(rig.read(0xB0), 0xAu);
    // The start address decides for the whole access. These eight bytes begin inside the range at
    // 0xAC, so the word at 0xB0 is ORed too: 0xA | 0x01010101 | 0x10101010 is 0x1111111B.
    rig.write(0xAC, 0x0101010101010101ull, 3);
    rig.write(0xAC, 0x1010101010101010ull, 3);
    EXPECT_EQ(rig.read(0xAC), 0x11111111u);
    EXPECT_EQ(rig.read(0xB0), 0x1111111Bu);
    std::string const bytes = fileBytes(image);
    EXPECT_EQ(word(bytes, 0x10), 0xFFu);
    EXPECT_EQ(word(bytes, 0xB0), 0x1111111Bu);

    // A debugger's write replaces the bytes and reaches the file.
    std::uint8_t const zeros[4] = {};
    EXPECT_EQ(rig.block->debugWriteMemory(0x10, 4, zeros, 1), vexal::VOKA_STATUS_OK);
    EXPECT_EQ(rig.read(0x10), 0x0u);
    EXPECT_EQ(word(fileBytes(image), 0x10), 0x0u);
}

TEST(NVM_OTP, DebuggerReadsWrapAndWritesStayInside)
{
    TempDir dir("nvm");
    std::string const image = dir.file("i.bin");
    NvmRig rig(image);
    std::uint8_t bytes[16] = {};
    // Sixteen bytes starting eight before the end give the last eight bytes and then the first
    // eight. A start beyond the end wraps as well: 8196 reads from offset 4.
    EXPECT_EQ(rig.block->debugReadMemory(8192 - 8, 4, bytes, 4), vexal::VOKA_STATUS_OK);
    std::string const fill = defaultFill(8192);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 16), fill.substr(8184) + fill.substr(0, 8));
    EXPECT_EQ(rig.block->debugReadMemory(8192 + 4, 1, bytes, 4), vexal::VOKA_STATUS_OK);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 4), fill.substr(4, 4));

    std::uint8_t const data[4] = {1, 2, 3, 4};
    // The first write straddles the end and the second starts past it. For 2^64 - 2, adding the
    // length of 4 overflows to 2, which a plain end check would accept. The last would land at
    // 6191 if it wrapped modulo 8192 as reads do.
    std::uint64_t const refused[] = {8192 - 2, 8192 + 1, ~std::uint64_t{0} - 1, ~std::uint64_t{0} - 2000};
    for (std::uint64_t address : refused) {
        SCOPED_TRACE(address);
        EXPECT_EQ(rig.block->debugWriteMemory(address, 1, data, 4), vexal::VOKA_STATUS_PermissionDenied);
    }
    // A refused write must leave no partial result, not even the two bytes at 8190 that would have
    // fitted.
    EXPECT_EQ(std::string(rig.block->contents().begin(), rig.block->contents().end()), fill);
    EXPECT_EQ(fileBytes(image), fill);
    EXPECT_EQ(rig.block->debugWriteMemory(8192 - 4, 1, data, 4), vexal::VOKA_STATUS_OK);
    EXPECT_EQ(fileBytes(image).substr(8188), std::string("\1\2\3\4"));
}

TEST(NVM_OTP, AccessesNotWhollyInsideAbort)
{
    TempDir dir("nvm");
    NvmRig rig(dir.file("i.bin"));
    std::uint8_t data[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    // Status 2 is an abort and 1 is success. Four bytes at 8190 would end at 8194, so the access
    // is dropped whole; at 8192 even a single byte is outside.
    EXPECT_EQ(rig.deviceRead(8192 - 2, 2, data), 2);
    EXPECT_EQ(rig.deviceWrite(8192 - 2, 2, data), 2);
    EXPECT_EQ(rig.deviceRead(8192, 0, data), 2);
    EXPECT_EQ(rig.takeMessages(), (Messages{{kName + " - Address 0x1ffe is outside of memory. Aborting.\n", 0},
                                            {kName + " - Address 0x1ffe is outside of memory. Aborting.\n", 0},
                                            {kName + " - Address 0x2000 is outside of memory. Aborting.\n", 0}}));
    // The aborted write carried a 1 for this byte, so the fill value shows that nothing was
    // stored.
    EXPECT_EQ(rig.block->contents()[8190], 0xDF);
    // A 16-byte write stores its first 8; a 16-byte read gives them and zeros.
    EXPECT_EQ(rig.deviceWrite(0x100, 4, data), 1);
    std::uint8_t out[16];
    // Presetting the buffer to 0xEE proves that the upper eight zeros are written by the read and
    // were not there before.
    std::memset(out, 0xEE, sizeof out);
    EXPECT_EQ(rig.deviceRead(0x100, 4, out), 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 16),
              std::string("\1\2\3\4\5\6\7\x08", 8) + std::string(8, '\0'));
    // Offset 0x108 is a multiple of eight, where the fill has CF; the ninth data byte would have
    // put 9 here.
    EXPECT_EQ(rig.block->contents()[0x108], 0xCF);
}

TEST(NVM_OTP, StorePastTheEndOfAShortFileFillsTheGap)
{
    TempDir dir("nvm");
    std::string const image = dir.write("i.bin", std::string(100, 'A'));
    NvmRig rig(image);
    // The file grows only as far as this store needs, to 200 + 4 bytes. The gap from 100 to 199
    // takes the block's contents there, which are the fill, rather than zeros.
    rig.write(200, 0x44332211);
    std::string const bytes = fileBytes(image);
    ASSERT_EQ(bytes.size(), 204u);
    EXPECT_EQ(bytes.substr(0, 100), std::string(100, 'A'));
    EXPECT_EQ(bytes.substr(100, 100), defaultFill(200).substr(100));
    EXPECT_EQ(word(bytes, 200), 0x44332211u);
}

TEST(NVM_OTP, StoresSurviveIntoTheNextRunButNotThroughAReset)
{
    TempDir dir("nvm");
    std::string const image = dir.file("i.bin");
    {
        NvmRig rig(image);
        rig.write(0x40, 0x12345678);
        // The reset leaves the stored word alone, both in the contents and in the file.
        rig.block->controlPort().reset(0);
        EXPECT_EQ(rig.read(0x40), 0x12345678u);
        EXPECT_EQ(word(fileBytes(image), 0x40), 0x12345678u);
    }
    // The inner scope has destroyed the first rig by now, so the word can only come from the image
    // file.
    NvmRig second(image);
    EXPECT_EQ(second.read(0x40), 0x12345678u);
    EXPECT_EQ(second.read(0x44), 0xCFDFDFDFu);
}

TEST(NVM_OTP, ReadsFromTheFileWhereAsked)
{
    TempDir dir("nvm");
    std::string const image = dir.write("i.bin", std::string("\x11\x22", 2));
    NvmRig rig(image, zg::Params{{"read_from_file", "true"}});
    // Drops the warning about the two-byte image, which is not under test here.
    rig.takeMessages();
    // Bytes past the file's end come from the contents.
    EXPECT_EQ(rig.read(0), 0xDFDF2211u);
    // Opening with both in and out keeps the file from being truncated, and the temporary stream
    // is flushed and closed at the end of the statement. The next read therefore sees the new byte
    // without any store through the block.
    std::fstream(image, std::ios::in | std::ios::out | std::ios::binary).write("\x99", 1);
    EXPECT_EQ(rig.read(0), 0xDFDF2299u);
}

TEST(NVM_OTP, WithoutImageFileNoFileIsMade)
{
    TempDir dir("nvm");
    std::string const image = dir.file("i.bin");
    NvmRig rig(image, zg::Params{{"use_image_file", "false"}});
    rig.write(0, 0x1);
    std::uint8_t const data[1] = {7};
    EXPECT_EQ(rig.block->debugWriteMemory(8, 1, data, 1), vexal::VOKA_STATUS_OK);
    EXPECT_EQ(rig.read(0), 0x1u);
    EXPECT_EQ(rig.block->contents()[8], 7);
    EXPECT_TRUE(fileBytes(image).empty());
    // `fileBytes` gives an empty string here, which alone could also mean an empty file; the
    // failed open shows that there is none.
    EXPECT_FALSE(std::ifstream(image).good());
    EXPECT_NE(rig.block->getDebugView()->ObtainInterface("CheckpointInterface0", 0, nullptr), nullptr);
    EXPECT_TRUE(rig.takeMessages().empty());
}

TEST(NVM_OTP, FatalSizesGoOnOrStop)
{
    {
        TempDir dir("nvm");
        std::string const image = dir.file("i.bin");
        NvmRig rig(image, zg::Params{{"otp_size", "0x2001"}});
        // An OTP range one byte too large is reported with -2, yet the block goes on and creates
        // its full image.
        EXPECT_EQ(rig.takeMessages(), (Messages{{kName + " - OTP size 0x2001is greater than device size 0x2000", -2}}));
        EXPECT_EQ(fileBytes(image).size(), 8192u);
    }
    // One size is negative and the other is 2^32 + 1, which would shrink to 1 if cut to 32 bits.
    // Both leave a block without memory or file, so even address 0 aborts.
    for (char const* size : {"-1", "0x100000001"}) {
        SCOPED_TRACE(size);
        TempDir dir("nvm");
        std::string const image = dir.file("i.bin");
        NvmRig rig(image, zg::Params{{"size", size}});
        std::string const shown = std::string(size) == "-1" ? "-1" : "4294967297";
        EXPECT_EQ(rig.takeMessages(), (Messages{{kName + " - Memory size " + shown + " is not supported", -2}}));
        EXPECT_FALSE(std::ifstream(image).good());
        std::uint64_t value = 0;
        EXPECT_EQ(rig.read(0, value), 2);
        EXPECT_EQ(rig.takeMessages(), (Messages{{kName + " - Address 0x0 is outside of memory. Aborting.\n", 0}}));
    }
}

TEST(NVM_OTP, CheckpointRestoresTheContentsAndLeavesTheFile)
{
    TempDir dir("nvm");
    std::string const image = dir.file("i.bin");
    NvmRig rig(image);
    rig.write(0x20, 0xAAAAAAAA);
    // A debugger's byte on a page no bus access touched is saved as well.
    std::uint8_t const mark[1] = {0x5A};
    rig.block->debugWriteMemory(0x1800, 1, mark, 1);
    auto* checkpoint = static_cast<cp::CheckpointInterface*>(
        rig.block->getDebugView()->ObtainInterface("CheckpointInterface0", 0, nullptr));
    ASSERT_NE(checkpoint, nullptr);
    cp_test::MemoryStreamInterface streams;
    ASSERT_TRUE(checkpoint->saveState(&streams));
    EXPECT_EQ(streams.files["data"].size(), 8192u);
    // This store reaches the file, but the restore below brings back only the contents. Afterwards
    // the word reads 0xAAAAAAAA while the file still holds 0xBBBBBBBB.
    rig.write(0x20, 0xBBBBBBBB);
    ASSERT_TRUE(checkpoint->restoreState(&streams));
    EXPECT_EQ(rig.read(0x20), 0xAAAAAAAAu);
    EXPECT_EQ(word(fileBytes(image), 0x20), 0xBBBBBBBBu);
    std::uint8_t const other[1] = {0};
    rig.block->debugWriteMemory(0x1800, 1, other, 1);
    // The same streams are restored a second time, so a restore must not use up the saved data.
    ASSERT_TRUE(checkpoint->restoreState(&streams));
    EXPECT_EQ(rig.block->contents()[0x1800], 0x5A);

    // A save whose streams take nothing fails and changes nothing.
    cp_test::MemoryStreamInterface stuck;
    stuck.stall = true;
    EXPECT_FALSE(checkpoint->saveState(&stuck));
    EXPECT_EQ(rig.read(0x20), 0xAAAAAAAAu);
    EXPECT_EQ(word(fileBytes(image), 0x20), 0xBBBBBBBBu);
}

// Under a file size limit the write-through fails: one warning until a
// write succeeds again; the contents take every store.
TEST(NVM_OTP, FailedWriteThroughWarnsOnce)
{
    TempDir dir("nvm");
    std::string const image = dir.write("i.bin", std::string(100, 'A'));
    // The limit applies to a whole process, and an ordinary process cannot raise a lowered hard
    // limit again. A child takes it so that the other tests are not affected.
    pid_t const child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The default action of SIGXFSZ ends the process; with the signal ignored, the write fails
        // with an error that the block can report.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        // Expectations that fail in the child would not reach the parent's test result, so
        // failures are counted and passed on as the exit status.
        int failures = 0;
        {
            NvmRig rig(image);
            rig.takeMessages();
            rig.write(5000, 0x1);
            rig.write(6000, 0x2);
            Messages const once = {{kName + " - Failed to write nvm file '" + image + "'", 0}};
            failures += rig.takeMessages() != once;
            failures += rig.read(5000) != 0x1u || rig.read(6000) != 0x2u;
            // Offset 50 lies within the existing 100 bytes, so this write succeeds and arms the
            // warning again for the failure at 7000.
            rig.write(50, 0x3);
            failures += !rig.takeMessages().empty();
            rig.write(7000, 0x4);
            failures += rig.takeMessages() != once;
            failures += fileBytes(image).size() > 4096;
        }
        // Leaves without running the destructor of `dir` or the exit handlers, which belong to the
        // parent.
        _exit(failures);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child killed by a signal has no exit status, so this is checked before the count is read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(NVM_OTP, ParametersAndTheirAccessors)
{
    TempDir dir("nvm");
    NvmRig rig(dir.file("i.bin"));
    using Meridan_NMS::readGeneratedParameter;
    std::int64_t value = 0;
    EXPECT_EQ(readGeneratedParameter(rig.block.get(), NvmComponent::kType, 0x10000012, &value), 0);
    // The 32-bit value is widened without its sign: the result is positive although the top bit is
    // set.
    EXPECT_EQ(value, 0xDFDFDFCFll);
    testing::internal::CaptureStdout();
    // This id names a string parameter, so the numeric read returns 1 and prints an error, while
    // the string read below returns 0 and the image path.
    EXPECT_EQ(readGeneratedParameter(rig.block.get(), NvmComponent::kType, 0x100000BA, &value), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "error: Component__NVM_OTP::parameter_read_func: undefined parameter id '0x100000ba'\n");
    std::string text;
    EXPECT_EQ(Meridan_NMS::readGeneratedStringParameter(rig.block.get(), NvmComponent::kType, 0x100000BA, &text), 0);
    EXPECT_EQ(text, dir.file("i.bin"));
    EXPECT_EQ(NvmComponent::lookupParameterId("size"), 0x1000000Fu);
    // Names are matched by case. An unknown name gives 0, but an empty one gives 0xFFFFFFFF, so a
    // caller has two values to tell apart from real ids.
    EXPECT_EQ(NvmComponent::lookupParameterId("Size"), 0u);
    EXPECT_EQ(NvmComponent::lookupParameterId(""), 0xFFFFFFFFu);
}

}  // namespace test_nvm_otp
