// The flash loader with real flashes behind it, on image files that Python's
// gzip and zlib made, and saved files that Python reads back.

#include "models/flash_loader/FlashLoaderComponentFactory.h"
#include "models/flash_loader/FlashLoaderImpl.h"
#include "platform/board_devices/IntelStrataFlashJ3.h"

#include "tests/platform/host_blocks/HostBlockRig.h"
#include "tests/support/TempDir.h"

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace test_flash_loader {

using Flash = Meridan_NMS::Component__IntelStrataFlashJ3;
using FlashFactory = Meridan_NMS::IntelStrataFlashJ3_ComponentFactoryClass;
using FlashRig = host_blocks_test::HostBlockRig<Flash, FlashFactory>;
using host_blocks_test::Messages;

/// The byte at offset i of every image the tests make (Python computes the
/// same): a pattern that is not the flash's fill.
std::uint8_t patternByte(std::uint64_t i)
{
    // 7 and 251 share no factor, so the values repeat only after 251 bytes. That period does not
    // divide any power of two, so data shifted by a whole block or flash size would not match.
    return static_cast<std::uint8_t>((i * 7 + 3) % 251);
}

/// Runs a Python program (standard library only) with the directory as its
/// first argument.
void python(std::string const& dir, std::string const& program)
{
    // The stream is a temporary and closes at the end of this statement, so the script is complete
    // on disk before the interpreter starts.
    std::ofstream(dir + "/script.py") << "import gzip, os, sys, zlib\nd = sys.argv[1]\n"
                                      << "def pattern(n):\n    period = bytes((i * 7 + 3) % 251 for i in range(251))\n"
                                      << "    return (period * (n // 251 + 1))[:n]\n"
                                      << program;
    // A failed Python assert gives a non-zero exit and so fails here. A fatal check in a helper
    // leaves only the helper: the calling test carries on.
    ASSERT_EQ(0, std::system(("python3 '" + dir + "/script.py' '" + dir + "'").c_str())) << program;
}

/// A loader "loader" with flashes of the given sizes on its ports (0: port
/// left unconnected), built, interconnected and reset as a platform does;
/// the loader's messages are kept in `messages`, its standard output in
/// `output`.
class LoaderRig
{
public:
    // Takes the flashes as far as init, so that they are ready when interconnect makes the loader
    // write into them. Interconnect and reset stay with the test, since their effects are what it
    // checks.
    LoaderRig(std::vector<std::uint64_t> const& sizes, zg::Params const& params)
    {
        loader.reset(FlashLoaderComponentFactory::createComponent("loader", &context, params));
        // Bound before the loader's control port is connected, so no message from a later phase is
        // missed. The lambda captures nothing and reaches the list through the self pointer.
        parent.message.bind(&messages, [](void* self, std::string const& text, int severity) {
            static_cast<Messages*>(self)->emplace_back(text, severity);
        });
        zg::Port::connectToWithResult(&parent, &loader->getControlPort());
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            if (sizes[i] == 0) {
                // A null entry keeps the index in flashes equal to the loader's port number. With
                // sizes {0x40000, 0, 0x40000} the second flash is flashes[2] on flash_device2.
                flashes.emplace_back();
                continue;
            }
            flashes.push_back(std::make_unique<FlashRig>(zg::Params{{"size", std::to_string(sizes[i])}}, "top:flash"));
            flashes.back()->connectMaster("wendra");
            zg::Port::connectToWithResult(loader->getPort("flash_device" + std::to_string(i)),
                                          flashes.back()->block->getPort("flashloader"));
            flashes.back()->block->controlPort().configure(zg::Params());
            flashes.back()->block->controlPort().init();
        }
    }
    ~LoaderRig()
    {
        // The flashes go before the loader they are connected to. The loader is released here by
        // hand because messages is declared after it and would otherwise be destroyed first, while
        // the bound callback still points to it.
        flashes.clear();
        loader.reset();
    }

    void interconnect()
    {
        run([this] { loader->getControlPort().interconnect(); });
    }
    void reset()
    {
        // Flashes are reset before the loader, whose first reset may load the image again.
        // Unconnected ports have no flash to reset.
        run([this] {
            for (auto& flash : flashes)
                if (flash != nullptr)
                    flash->block->controlPort().reset(0);
            loader->getControlPort().reset(0);
        });
    }
    void terminate()
    {
        run([this] { loader->getControlPort().terminate(); });
    }

    // Reads the flash through its debug path, without bus traffic. The port must be a connected
    // one, as its entry is dereferenced unchecked.
    std::vector<std::uint8_t> contents(std::size_t port, std::uint64_t offset, std::uint64_t count)
    {
        std::vector<std::uint8_t> bytes(count);
        flashes[port]->block->debugReadMemory(0, offset, 0, bytes.data(), static_cast<std::uint32_t>(count), false);
        return bytes;
    }

    zg_test::TestSimulationContext context;
    std::unique_ptr<zg::Component> loader;
    zg::ZGControlProtocol parent;
    Messages messages;
    std::string output;
    std::vector<std::unique_ptr<FlashRig>> flashes;

private:
    // Captures standard output around one phase and appends it, so output holds the text of every
    // phase run so far. Text sent through the control port goes to messages instead.
    template <class F>
    void run(F f)
    {
        testing::internal::CaptureStdout();
        f();
        output += testing::internal::GetCapturedStdout();
    }
};

std::vector<std::uint8_t> pattern(std::uint64_t from, std::uint64_t count)
{
    std::vector<std::uint8_t> bytes;
    for (std::uint64_t i = 0; i < count; ++i)
        bytes.push_back(patternByte(from + i));
    return bytes;
}

// What an unwritten flash holds: the words 0xE7FF0010 and 0xE800E800 in turn, least significant
// byte first. From offset 0 the bytes are 10 00 FF E7 00 E8 00 E8; offset 5 picks the second word
// and shifts it by 8, giving E8.
std::vector<std::uint8_t> fill(std::uint64_t from, std::uint64_t count)
{
    std::vector<std::uint8_t> bytes;
    for (std::uint64_t i = from; i < from + count; ++i)
        bytes.push_back(static_cast<std::uint8_t>((i % 8 < 4 ? 0xE7FF0010u : 0xE800E800u) >> (8 * (i % 4))));
    return bytes;
}

// One flash's share checked at an offset: pattern bytes from image offset
// `from`, or the fill when `from` is negative.
struct Expect
{
    std::size_t port;
    std::uint64_t offset;
    std::uint64_t count;
    // -1 asks for the fill and -2 for zero bytes, which the image of zeros needs; other values are
    // where the pattern starts in the image.
    std::int64_t from;
};

struct LoadCase
{
    char const* name;
    char const* make;  // Python statements writing d + '/image'
    // One entry per loader port, in port order.
    std::vector<std::uint64_t> sizes;
    // Also null for the truncated image, which does produce a message; the test picks that case
    // out by its name.
    char const* loaded;  // the size text, null for no message
    std::vector<Expect> expects;
};

// The sizes sit on the edges of the message's units, which round up: 4097 bytes read as 5 kB,
// exactly 4 MiB still as 4096 kB, and one byte more as 5 MB. In the shared case 300 KiB is 307200
// bytes; port 0 takes 262144, so port 2 gets 45056 and shows the fill from there on. The image of
// zeros is far larger than the flashes, and the message counts only the 512 kB that fit.
std::vector<LoadCase> const kLoadCases = {
    {"Plain1000Bytes",
     "open(d + '/image', 'wb').write(pattern(1000))\n",
     {0x40000},
     "1000 bytes",
     {{0, 0, 1000, 0}, {0, 1000, 8, -1}}},
    {"Gzip4097Bytes",
     "gzip.open(d + '/image', 'wb').write(pattern(4097))\n",
     {0x40000},
     "5 kB",
     {{0, 4090, 7, 4090}, {0, 4097, 3, -1}}},
    {"Exactly4MiB",
     "gzip.open(d + '/image', 'wb').write(pattern(4 << 20))\n",
     {8 << 20},
     "4096 kB",
     {{0, (4 << 20) - 4, 4, (4 << 20) - 4}}},
    {"FourMiBAndOneByteInTwoMembers",
     "f = open(d + '/image', 'wb')\nf.write(gzip.compress(pattern(4 << 20)))\n"
     "f.write(gzip.compress(pattern((4 << 20) + 1)[4 << 20:]))\n",
     {8 << 20},
     "5 MB",
     {{0, (4 << 20) - 2, 3, (4 << 20) - 2}, {0, (4 << 20) + 1, 4, -1}}},
    {"EightMiBInto64MiBKeepsTheRest",
     "gzip.open(d + '/image', 'wb').write(pattern(8 << 20))\n",
     {64 << 20},
     "8 MB",
     {{0, (8 << 20) - 4, 4, (8 << 20) - 4}, {0, 8 << 20, 8, -1}, {0, (64 << 20) - 8, 8, -1}}},
    {"PortsZeroAndTwoShare300KiB",
     "gzip.open(d + '/image', 'wb').write(pattern(300 << 10))\n",
     {0x40000, 0, 0x40000, 0},
     "300 kB",
     {{0, 0x40000 - 4, 4, 0x40000 - 4}, {2, 0, 4, 0x40000}, {2, 45052, 4, 0x40000 + 45052}, {2, 45056, 4, -1}}},
    {"TruncatedGzipKeepsWhatCameBeforeTheDamage",
     "data = gzip.compress(pattern(64 << 10), 1)\nopen(d + '/image', 'wb').write(data[:len(data) // 2])\n",
     {0x40000},
     nullptr,
     {{0, 0, 1024, 0}, {0, (64 << 10), 8, -1}}},
    {"EmptyFileLoadsNothingSilently", "open(d + '/image', 'wb').close()\n", {0x40000}, nullptr, {{0, 0, 8, -1}}},
    {"OneGiBOfZerosFillsOnlyTheFlashes",
     "f = gzip.open(d + '/image', 'wb', 1)\nz = bytes(1 << 20)\nfor _ in range(1024): f.write(z)\nf.close()\n",
     {0x40000, 0x40000},
     "512 kB",
     {{1, 0x40000 - 8, 8, -2}}},
};

TEST(FlashLoaderTest, LoadsImagesIntoTheConnectedFlashesInPortOrder)
{
    zg_test::TempDir dir("flash_loader");
    // One interpreter makes every image (each case's statements write
    // d + '/image', here renamed to its own file).
    std::string program;
    for (std::size_t i = 0; i < kLoadCases.size(); ++i)
        program += std::string(kLoadCases[i].make) + "os.rename(d + '/image', d + '/image" + std::to_string(i) + "')\n";
    python(dir.path(), program);
    for (std::size_t i = 0; i < kLoadCases.size(); ++i) {
        LoadCase const& c = kLoadCases[i];
        SCOPED_TRACE(c.name);
        std::string const image = dir.path() + "/image" + std::to_string(i);
        LoaderRig rig(c.sizes, zg::Params{{"fname", image}});
        // The load happens in this phase, so messages and contents can be checked without a reset.
        rig.interconnect();
        Messages expected;
        if (c.loaded != nullptr)
            expected.emplace_back(
                std::string("loader: FlashLoader: Loaded ") + c.loaded + " from file '" + image + "'\n", 1);
        // How many bytes come out of half a gzip stream depends on the compressor, so only the
        // start of the message is compared. The rfind with position 0 is a starts-with test.
        if (std::string(c.name).find("Truncated") != std::string::npos) {
            // The damage ends the load like the end of the file; the count is what arrived.
            ASSERT_EQ(rig.messages.size(), 1u);
            EXPECT_EQ(rig.messages[0].first.rfind("loader: FlashLoader: Loaded ", 0), 0u) << rig.messages[0].first;
        } else {
            EXPECT_EQ(rig.messages, expected);
        }
        for (Expect const& e : c.expects) {
            SCOPED_TRACE(e.offset);
            std::vector<std::uint8_t> const want = e.from == -1 ? fill(e.offset, e.count)
                                                   : e.from == -2
                                                       ? std::vector<std::uint8_t>(e.count, 0)
                                                       : pattern(static_cast<std::uint64_t>(e.from), e.count);
            EXPECT_EQ(rig.contents(e.port, e.offset, e.count), want);
        }
        EXPECT_TRUE(rig.output.empty()) << rig.output;
    }
}

TEST(FlashLoaderTest, RetriesOnceAtTheFirstResetAndStaysSilentForNone)
{
    zg_test::TempDir dir("flash_loader");
    std::string const missing = dir.path() + "/missing";
    {
        LoaderRig rig({0x40000}, zg::Params{{"fname", missing}});
        rig.interconnect();
        rig.reset();
        // The second reset must add nothing: the two warnings expected below belong to
        // interconnect and to the first reset.
        rig.reset();
        std::string const warning = "loader: FlashLoader: Error while reading file '" + missing + "'!\n";
        EXPECT_EQ(rig.messages, (Messages{{warning, 0}, {warning, 0}}));
        EXPECT_EQ(rig.output, " - Couldn't open file: " + missing + "\n - Couldn't open file: " + missing + "\n");
    }
    {
        // An empty name is not the same as no name. Here the loader complains at interconnect, at
        // the reset and at the save, while the rig below, given neither parameter, says nothing.
        LoaderRig rig({0x40000}, zg::Params{{"fname", ""}, {"fnameWrite", ""}});
        rig.interconnect();
        rig.reset();
        rig.terminate();
        std::string const empty = "loader: FlashLoader: fname parameter is empty. Nothing loaded.\n";
        EXPECT_EQ(rig.messages,
                  (Messages{{empty, 0},
                            {empty, 0},
                            {"loader: FlashLoader: fnameWrite parameter is empty. Nothing saved.\n", 0}}));
    }
    {
        LoaderRig rig({0x40000}, zg::Params());
        rig.interconnect();
        rig.reset();
        rig.terminate();
        EXPECT_TRUE(rig.messages.empty());
        EXPECT_TRUE(rig.output.empty());
    }
}

TEST(FlashLoaderTest, SavedImageHoldsWhatTheBusWroteAndLoadsBackUnchanged)
{
    zg_test::TempDir dir("flash_loader");
    std::string const saved = dir.path() + "/saved.gz";
    {
        // The gap at port 1 shows that an unconnected port takes no space in the saved file.
        LoaderRig rig({0x40000, 0, 64 << 20}, zg::Params{{"fnameWrite", saved}});
        rig.interconnect();
        FlashRig& second = *rig.flashes[2];
        // The flash takes commands as bus writes: 0x40 announces a word to program, the next write
        // supplies it, and 0xFF returns the device to reading its array.
        EXPECT_EQ(second.write(0x1000, 0x40), 1);
        EXPECT_EQ(second.write(0x1000, 0xCAFEF00D), 1);
        EXPECT_EQ(second.write(0x1000, 0xFF), 1);
        rig.terminate();
        // The save message rounds down, unlike the load message: 0x40000 bytes plus 64 MiB is
        // 64.25 MiB, saved as 64MB here and loaded as 65 MB below.
        EXPECT_EQ(rig.messages, (Messages{{"loader: FlashLoader: Saved 64MB to file '" + saved + "'\n", 1}}));
    }
    // Port 2 follows port 0 directly, so the programmed word is at 0x40000 + 0x1000, least
    // significant byte first. The first eight bytes show that unwritten areas are saved as the
    // fill.
    python(dir.path(), "data = gzip.open(d + '/saved.gz').read()\n"
                       "assert len(data) == 0x40000 + (64 << 20), len(data)\n"
                       "w = 0x40000 + 0x1000\n"
                       "assert data[w:w + 4] == bytes([0x0D, 0xF0, 0xFE, 0xCA]), data[w:w + 4]\n"
                       "assert data[0:8] == bytes([0x10, 0, 0xFF, 0xE7, 0, 0xE8, 0, 0xE8]), data[0:8]\n");
    {
        LoaderRig rig({0x40000, 0, 64 << 20}, zg::Params{{"fname", saved}});
        rig.interconnect();
        EXPECT_EQ(rig.flashes[2]->read(0x1000), 0xCAFEF00Du);
        EXPECT_EQ(rig.contents(0, 0, 8), fill(0, 8));
        EXPECT_EQ(rig.messages, (Messages{{"loader: FlashLoader: Loaded 65 MB from file '" + saved + "'\n", 1}}));
    }
    {
        LoaderRig rig({0x40000}, zg::Params{{"fnameWrite", saved}});
        rig.terminate();
        // A single 256 KiB flash is a quarter of a megabyte, which rounds down to 0MB although the
        // save succeeds.
        EXPECT_EQ(rig.messages, (Messages{{"loader: FlashLoader: Saved 0MB to file '" + saved + "'\n", 1}}));
    }
}

/// In a child process: loads `image` into a flash and saves it back over
/// itself with room for 32 KiB only; prints the loader's messages on
/// standard error.
[[noreturn]] void saveUnderAFileSizeLimit(std::string const& image)
{
    LoaderRig rig({0x40000}, zg::Params{{"fname", image}, {"fnameWrite", image}});
    rig.interconnect();
    // Going past the size limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored the write fails with an error, and the loader has to deal with it.
    std::signal(SIGXFSZ, SIG_IGN);
    // Set only after the image is loaded. The hard limit is lowered too, which an ordinary process
    // cannot undo, hence the child process.
    rlimit const limit = {0x8000, 0x8000};
    setrlimit(RLIMIT_FSIZE, &limit);
    // Drops the load message, because the parent matches standard error from its first to its last
    // character.
    rig.messages.clear();
    rig.terminate();
    for (auto const& m : rig.messages)
        std::fprintf(stderr, "%s", m.first.c_str());
    std::fflush(stderr);
    // Leaves without running destructors or exit handlers, so nothing after the failed save can
    // change the directory that the parent inspects next.
    _exit(0);
}

TEST(FlashLoaderTest, AFailedSaveKeepsThePreviousImage)
{
    zg_test::TempDir dir("flash_loader");
    std::string const image = dir.path() + "/image";
    // 256 KiB of noise that gzip cannot shrink, so the save is sure to exceed 32 KiB. The
    // repeating pattern of the other tests would compress to less than the limit and the save
    // would succeed.
    std::vector<char> original(0x40000);
    std::uint64_t state = 1;
    for (char& byte : original) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // Takes the top byte because the low bits of such a generator repeat after short cycles.
        // The multiplication wraps modulo 2^64, which is well defined for unsigned values.
        byte = static_cast<char>(state >> 56);
    }
    std::ofstream(image, std::ios::binary).write(original.data(), static_cast<std::streamsize>(original.size()));
    std::string const unopenable = dir.path() + "/no/such/dir/image";
    {
        LoaderRig rig({0x40000}, zg::Params{{"fnameWrite", unopenable}});
        rig.terminate();
        EXPECT_EQ(rig.output, " - Couldn't open file: " + unopenable + "\n");
        EXPECT_EQ(rig.messages,
                  (Messages{{"loader: FlashLoader: Error while writing file '" + unopenable + "'\n", 0}}));
    }
    // The image is both the source and the target; the save runs out of
    // room (a file size limit) long before the end.
    EXPECT_EXIT(saveUnderAFileSizeLimit(image), testing::ExitedWithCode(0),
                "^loader: FlashLoader: Error while writing file '.*/image'\n$");
    std::ifstream kept(image, std::ios::binary);
    std::vector<char> const after((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
    // Compared as a plain condition so that a failure does not print the bytes of both images.
    EXPECT_TRUE(after == original) << "the previous image changed";
    std::size_t entries = 0;
    for (auto const& entry : std::filesystem::directory_iterator(dir.path())) {
        EXPECT_EQ(entry.path().filename(), "image") << "a temporary file was left";
        ++entries;
    }
    // The loop alone would pass on an empty directory; the count shows that the image is still
    // there.
    EXPECT_EQ(entries, 1u);
}

TEST(FlashLoaderTest, FactoryDescribesTheLoader)
{
    // Created with new but given back through dereference() at the end, not with delete.
    auto* factory = new FlashLoaderComponentFactory;
    ASSERT_EQ(factory->getNumberOfTargetInfos(), 1u);
    zg::TargetInfoEntry const* entry = factory->getTargetInfo(0);
    EXPECT_STREQ(entry->targetInfo->targetName, "FlashLoader");
    EXPECT_STREQ(entry->targetInfo->description, "A device that can preload a gzipped image into flash at startup");
    // Fatal, since the checks below read the second parameter's entry.
    ASSERT_EQ(entry->parameterCount, 2u);
    EXPECT_STREQ(entry->parameterInfos[0].name, "fname");
    EXPECT_EQ(entry->parameterInfos[1].id, 1u);
    EXPECT_STREQ(entry->parameterInfos[1].defaultString, "(none)");
    factory->dereference();
}

}  // namespace test_flash_loader
