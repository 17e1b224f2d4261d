// The memory checkpoint of a bus slave: the "regions" list and the raw "data"
// stream, read and written by a client of its own, split storage, stream
// failures, and the checkpoints a restore refuses before it changes a byte.

#include "Framework/components/ports/BusSlaveControl.h"
#include "Framework/pv/memory/BusSlave.h"
#include "Framework/pv/memory/BusSlaveFactory.h"
#include "Framework/pv/memory/StorageRegion.h"
#include "Framework/pv/memory/WendraSlaveMemoryCP.h"
#include "Framework/zg/objects/Port.h"

#include "tests/Framework/pv/zolvar/ZolvarTestSupport.h"
#include "tests/support/MemoryStreamInterface.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace test_slave_memory_cp_detail {

using cp_test::MemoryStreamInterface;

/// How a save or restore ended: empty when it succeeded, else the stream its
/// failure concerns and the failure's text, "stream: text". Nothing may
/// leave it.
std::string failureOf(WendraSlaveMemoryCP& checkpoint, bool restoring, cp::StreamInterface& streams)
{
    bool done = false;
    EXPECT_NO_THROW(done = restoring ? checkpoint.restoreState(&streams) : checkpoint.saveState(&streams));
    if (done)
        return std::string();
    return checkpoint.lastFailure().stream + ": " + checkpoint.lastFailure().message;
}

/// A memory device's view of a real bus slave: its control port and its
/// checkpoint object, as a memory device builds them; a restore may fill
/// `memorySize` bytes (0: the address space).
struct MemoryDevice
{
    explicit MemoryDevice(std::uint64_t memorySize = 0)
        : slave(pv::createBusSlave("top:ram", nullptr, 0, 3)), checkpoint(nullptr, control, memorySize)
    {
        zg::Port::connectToWithResult(&control, &slave->control);
        control.setAccess(0, ~0ull, pv::ACCESSTYPE_READ_WRITE, pv::ACCESSMODE_MEMORY);
    }

    void write(std::uint64_t address, std::vector<std::uint8_t> const& bytes)
    {
        for (std::size_t i = 0; i < bytes.size(); ++i)
            *control.getWriteStorage(address + i, nullptr) = bytes[i];
    }
    std::vector<std::uint8_t> read(std::uint64_t address, std::size_t count)
    {
        std::vector<std::uint8_t> bytes;
        for (std::size_t i = 0; i < count; ++i)
            bytes.push_back(*control.getReadStorage(address + i, nullptr));
        return bytes;
    }

    std::unique_ptr<pv::BusSlave> slave;
    pv::BusSlaveControl control;
    WendraSlaveMemoryCP checkpoint;
};

/// A stand-in slave behind a control port: it lists `regions` and serves
/// storage from `bytes`, which repeat every bytes.size() from `origin`, in
/// contiguous pieces of `piece` bytes. A fault may be placed at one address.
class FakeSlave
{
public:
    enum Fault
    {
        kNone,
        kNoStorage,
        kLimitAtAddress,
        kLimitBelowAddress,
    };

    FakeSlave()
    {
        side.getRegionIterHandle.bindMember<&FakeSlave::getRegionIterHandle>(this);
        side.getNextRegionInfo.bindMember<&FakeSlave::getNextRegionInfo>(this);
        side.closeRegionIterHandle.bindMember<&FakeSlave::closeRegionIterHandle>(this);
        side.getReadStorage.bindMember<&FakeSlave::getReadStorage>(this);
        side.getWriteStorage.bindMember<&FakeSlave::getWriteStorage>(this);
        zg::Port::connectToWithResult(&control, &side);
    }

    pv::BusSlaveControl side;
    pv::BusSlaveControl control;
    std::vector<pv::WendraSlaveRegionInfo> regions;
    std::uint64_t origin = 0;
    std::vector<std::uint8_t> bytes;
    std::uint64_t piece = 0x1000;
    Fault fault = kNone;
    std::uint64_t faultAt = 0;
    /// Storage calls made, and iterations begun and not yet closed.
    int storageCalls = 0;
    int openIterations = 0;

private:
    unsigned int getRegionIterHandle()
    {
        ++openIterations;
        next_ = 0;
        return 7;
    }
    bool getNextRegionInfo(unsigned int handle, pv::WendraSlaveRegionInfo* info)
    {
        if (handle != 7 || next_ == regions.size())
            return false;
        *info = regions[next_++];
        return true;
    }
    void closeRegionIterHandle(unsigned int handle)
    {
        if (handle == 7)
            --openIterations;
    }
    unsigned char* storage(unsigned long long address, unsigned long long* limit)
    {
        ++storageCalls;
        std::uint64_t const offset = address - origin;
        *limit = origin + (offset / piece + 1) * piece;
        if (fault != kNone && address == faultAt) {
            if (fault == kNoStorage)
                return nullptr;
            *limit = fault == kLimitAtAddress ? address : address - 1;
        }
        return bytes.data() + offset % bytes.size();
    }
    unsigned char const* getReadStorage(unsigned long long address, unsigned long long* limit)
    {
        return storage(address, limit);
    }
    unsigned char* getWriteStorage(unsigned long long address, unsigned long long* limit)
    {
        return storage(address, limit);
    }

    std::size_t next_ = 0;
};

/// Runs python3 on a script with arguments; its standard output.
std::string runPython(zolvartest::TempDir const& dir, std::string const& script, std::string const& arguments)
{
    std::string const path = dir.write("client.py", script);
    std::string output;
    if (std::FILE* pipe = popen(("python3 '" + path + "' " + arguments).c_str(), "r")) {
        char buffer[256];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, n);
        if (pclose(pipe) != 0)
            output += "[python3 failed]";
    }
    return output;
}

// Reads root and data as saved and prints every region with its bytes (the
// non-zero ones as offset:value); then writes a checkpoint of its own with
// the same header: two regions, the second across a page boundary.
constexpr char kClient[] = R"(import json, sys
d = sys.argv[1]
root = json.load(open(d + '/root'))
data = open(d + '/data', 'rb').read()
at = 0
for r in root['regions']:
    chunk = data[at:at + r['size']]
    at += r['size']
    marks = ' '.join('%x:%02x' % (i, b) for i, b in enumerate(chunk) if b)
    print('%x %x %s' % (r['base'], r['size'], marks))
print('rest %d' % (len(data) - at))
root['regions'] = [{'base': 0x3000, 'size': 4}, {'base': 0x7ffe, 'size': 5}]
json.dump(root, open(d + '/root', 'w'))
open(d + '/data', 'wb').write(bytes([0xa0, 0xa1, 0xa2, 0xa3, 0xb0, 0xb1, 0xb2, 0xb3, 0xb4]))
)";

TEST(WendraSlaveMemoryCP, AClientOfItsOwnReadsTheSavedImageAndWritesOneThatRestores)
{
    MemoryDevice saved;
    saved.write(0x5000, {0x11, 0x22});
    saved.write(0x0FFF, {0x33, 0x44});
    MemoryStreamInterface streams;
    ASSERT_TRUE(saved.checkpoint.saveState(&streams));

    zolvartest::TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    dir.write("root", streams.files["root"]);
    dir.write("data", streams.files["data"]);
    // The slave lists its blocks highest first: each a 4 KiB page.
    EXPECT_EQ("5000 1000 0:11 1:22\n"
              "1000 1000 0:44\n"
              "0 1000 fff:33\n"
              "rest 0\n",
              runPython(dir, kClient, "'" + dir.path() + "'"));

    MemoryStreamInterface written;
    for (char const* name : {"root", "data"}) {
        std::FILE* in = std::fopen((dir.path() + "/" + name).c_str(), "rb");
        ASSERT_NE(nullptr, in);
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0)
            written.files[name].append(buffer, n);
        std::fclose(in);
    }
    MemoryDevice restored;
    restored.write(0x3004, {0x77});
    ASSERT_TRUE(restored.checkpoint.restoreState(&written));
    EXPECT_EQ(std::vector<std::uint8_t>({0xA0, 0xA1, 0xA2, 0xA3, 0x77}), restored.read(0x3000, 5));
    EXPECT_EQ(std::vector<std::uint8_t>({0x00, 0xB0, 0xB1, 0xB2, 0xB3, 0xB4, 0x00}), restored.read(0x7FFD, 7));
    EXPECT_EQ(0u, written.openHandles());
}

TEST(WendraSlaveMemoryCP, SavedBytesComeBackIntoAFreshSlaveAndNothingElseChanges)
{
    MemoryDevice saved;
    std::vector<std::uint8_t> pattern(0x1800);
    for (std::size_t i = 0; i < pattern.size(); ++i)
        pattern[i] = static_cast<std::uint8_t>(i * 7 + 1);
    saved.write(0x10400, pattern);
    MemoryStreamInterface streams;
    ASSERT_TRUE(saved.checkpoint.saveState(&streams));
    EXPECT_EQ(0x2000u, streams.files["data"].size());

    MemoryDevice restored;
    restored.write(0x20000, {0x5A});
    ASSERT_TRUE(restored.checkpoint.restoreState(&streams));
    EXPECT_EQ(pattern, restored.read(0x10400, pattern.size()));
    EXPECT_EQ(std::vector<std::uint8_t>(0x400, 0), restored.read(0x10000, 0x400));
    EXPECT_EQ(std::vector<std::uint8_t>({0x5A}), restored.read(0x20000, 1));
}

TEST(WendraSlaveMemoryCP, ASlaveWithoutStorageGivesNoRegionsAndNoBytes)
{
    MemoryDevice empty;
    MemoryStreamInterface streams;
    ASSERT_TRUE(empty.checkpoint.saveState(&streams));
    EXPECT_NE(std::string::npos, streams.files["root"].find("\"regions\" : []")) << streams.files["root"];
    EXPECT_EQ("", streams.files["data"]);

    MemoryDevice target;
    target.write(0x40, {0x99});
    std::size_t const pages = target.slave->pageCount();
    ASSERT_TRUE(target.checkpoint.restoreState(&streams));
    EXPECT_EQ(std::vector<std::uint8_t>({0x99}), target.read(0x40, 1));
    EXPECT_EQ(pages, target.slave->pageCount());
}

TEST(WendraSlaveMemoryCP, StorageInSeveralPiecesIsCopiedPieceByPiece)
{
    FakeSlave fake;
    fake.origin = 0x8000;
    fake.piece = 0x300;
    fake.regions = {{0x8000, 0x9000}};
    fake.bytes.resize(0x1000);
    for (std::size_t i = 0; i < fake.bytes.size(); ++i)
        fake.bytes[i] = static_cast<std::uint8_t>(i ^ (i >> 8));
    std::vector<std::uint8_t> const original = fake.bytes;
    WendraSlaveMemoryCP checkpoint(nullptr, fake.control);
    MemoryStreamInterface streams;
    ASSERT_TRUE(checkpoint.saveState(&streams));
    EXPECT_EQ(6, fake.storageCalls);  // 0x1000 bytes in pieces of 0x300
    EXPECT_EQ(std::string(original.begin(), original.end()), streams.files["data"]);
    EXPECT_EQ(0, fake.openIterations);

    std::fill(fake.bytes.begin(), fake.bytes.end(), 0);
    fake.storageCalls = 0;
    ASSERT_TRUE(checkpoint.restoreState(&streams));
    // Every piece checked before any is filled.
    EXPECT_EQ(12, fake.storageCalls);
    EXPECT_EQ(original, fake.bytes);
    // A restore never uses the iteration up; it is closed all the same.
    EXPECT_EQ(0, fake.openIterations);
}

/// Counts the bytes written to "data" without keeping them.
class CountingStreams : public MemoryStreamInterface
{
public:
    std::uint64_t dataBytes = 0;

    uint32_t open(char const* name, uint32_t mode) override
    {
        uint32_t const handle = MemoryStreamInterface::open(name, mode);
        if (std::string(name) == "data")
            data_ = handle;
        return handle;
    }
    int32_t write(uint32_t handle, void const* bytes, uint32_t count) override
    {
        if (handle != data_)
            return MemoryStreamInterface::write(handle, bytes, count);
        dataBytes += count;
        return static_cast<int32_t>(count);
    }

private:
    uint32_t data_ = kInvalidHandle;
};

TEST(WendraSlaveMemoryCP, RegionsOf4GiBOrMoreAreSavedAsEntriesBelow4GiB)
{
    FakeSlave fake;
    fake.origin = 0x100000000ull;
    fake.piece = 0x100000;
    fake.bytes.resize(0x100000);
    fake.regions = {{0x100000000ull, 0x240000000ull}, {0x1000, 0x2000}};
    WendraSlaveMemoryCP checkpoint(nullptr, fake.control);
    CountingStreams streams;
    ASSERT_TRUE(checkpoint.saveState(&streams));
    EXPECT_EQ(0x140000000ull + 0x1000, streams.dataBytes);
    std::string const root = streams.files["root"];
    std::regex const entry("\"base\" : (\\d+),\\s*\"size\" : (\\d+)");
    std::string listed;
    for (std::sregex_iterator it(root.begin(), root.end(), entry), end; it != end; ++it)
        listed += (*it)[1].str() + "+" + (*it)[2].str() + " ";
    EXPECT_EQ("4294967296+2147483648 6442450944+2147483648 8589934592+1073741824 4096+4096 ", listed);
}

struct StreamFailureCase
{
    char const* label;
    bool restoring;
    std::function<void(MemoryStreamInterface&)> spoil;
    char const* message;
};

TEST(WendraSlaveMemoryCP, StreamFailuresEndWithTheirTextAndCloseTheDataStream)
{
    StreamFailureCase const cases[] = {
        {"restore without a data stream", true, [](MemoryStreamInterface& s) { s.files.erase("data"); },
         "data: Couldn't open data stream"},
        {"restore with one byte too few", true, [](MemoryStreamInterface& s) { s.files["data"].pop_back(); },
         "data: the data stream holds 8191 bytes, the regions its root stream lists 8192"},
        {"restore with one byte too many", true, [](MemoryStreamInterface& s) { s.files["data"].push_back('x'); },
         "data: the data stream holds 8193 bytes, the regions its root stream lists 8192"},
        {"restore with no bytes at all", true, [](MemoryStreamInterface& s) { s.files["data"].clear(); },
         "data: the data stream holds 0 bytes, the regions its root stream lists 8192"},
        {"restore without a root stream", true, [](MemoryStreamInterface& s) { s.files.erase("root"); },
         "root: Failed to read stream"},
        {"save onto a stream that takes nothing", false, [](MemoryStreamInterface& s) { s.stall = true; },
         "data: Couldn't write to data stream"},
    };
    for (StreamFailureCase const& c : cases) {
        SCOPED_TRACE(c.label);
        MemoryDevice device;
        device.write(0x2000, {1, 2, 3});
        device.write(0x9000, {4});
        MemoryStreamInterface streams;
        ASSERT_TRUE(device.checkpoint.saveState(&streams));
        device.write(0x2000, {9, 9, 9});
        c.spoil(streams);
        EXPECT_EQ(c.message, failureOf(device.checkpoint, c.restoring, streams));
        EXPECT_EQ(0u, streams.openHandles());
        // A failed restore changed nothing.
        EXPECT_EQ(std::vector<std::uint8_t>({9, 9, 9}), device.read(0x2000, 3));
    }
}

struct RefusalCase
{
    char const* label;
    bool restoring;
    std::uint64_t base;
    std::uint64_t end;
    FakeSlave::Fault fault;
    std::uint64_t faultAt;
    /// A size the saved "regions" text says instead, or null.
    char const* savedSize;
    char const* message;
};

TEST(WendraSlaveMemoryCP, RegionsWithoutUsableStorageAreRefusedBeforeTheirBytesMove)
{
    RefusalCase const cases[] = {
        {"restore past the top of the address space", true, 0xFFFFFFFFFFFFF000ull, 0, FakeSlave::kNone, 0, "8192",
         "root: Couldn't restore region at 0xfffffffffffff000 of 0x2000 bytes: it runs past the end of the address "
         "space"},
        {"restore where the slave has no storage", true, 0x4000, 0x6000, FakeSlave::kNoStorage, 0x5000, nullptr,
         "data: Couldn't restore region at 0x4000 of 0x2000 bytes: the slave has no storage at 0x5000"},
        {"restore with a limit at the address", true, 0x4000, 0x6000, FakeSlave::kLimitAtAddress, 0x5000, nullptr,
         "data: Couldn't restore region at 0x4000 of 0x2000 bytes: the slave's storage at 0x5000 ends at 0x5000"},
        {"restore with a limit below the address", true, 0x4000, 0x6000, FakeSlave::kLimitBelowAddress, 0x4000, nullptr,
         "data: Couldn't restore region at 0x4000 of 0x2000 bytes: the slave's storage at 0x4000 ends at 0x3fff"},
        {"save where the slave has no storage", false, 0x4000, 0x6000, FakeSlave::kNoStorage, 0x5000, nullptr,
         "data: Couldn't save region at 0x4000 of 0x2000 bytes: the slave has no storage at 0x5000"},
        {"save with a limit at the address", false, 0x4000, 0x6000, FakeSlave::kLimitAtAddress, 0x4000, nullptr,
         "data: Couldn't save region at 0x4000 of 0x2000 bytes: the slave's storage at 0x4000 ends at 0x4000"},
    };
    for (RefusalCase const& c : cases) {
        SCOPED_TRACE(c.label);
        FakeSlave fake;
        fake.origin = c.base;
        fake.bytes.assign(0x2000, 0xEE);
        fake.regions = {{c.base, c.end}};
        WendraSlaveMemoryCP checkpoint(nullptr, fake.control);
        MemoryStreamInterface streams;
        if (c.restoring) {
            ASSERT_TRUE(checkpoint.saveState(&streams));
            streams.files["data"] = std::string(0x2000, '\x11');
            std::string& root = streams.files["root"];
            std::string const size = "\"size\" : " + std::to_string((c.end - c.base) & 0xFFFFFFFF);
            std::size_t const at = root.find(size);
            ASSERT_NE(std::string::npos, at) << root;
            if (c.savedSize != nullptr)
                root.replace(at, size.size(), std::string("\"size\" : ") + c.savedSize);
        }
        fake.fault = c.fault;
        fake.faultAt = c.faultAt;
        EXPECT_EQ(c.message, failureOf(checkpoint, c.restoring, streams));
        EXPECT_EQ(0u, streams.openHandles());
        EXPECT_EQ(0, fake.openIterations);
        // No piece was filled, also before the refused one.
        if (c.restoring)
            EXPECT_EQ(std::string(0x2000, '\xEE'), std::string(fake.bytes.begin(), fake.bytes.end()));
    }
}

struct FitCase
{
    char const* label;
    /// The "regions" array the saved root stream holds instead.
    char const* regions;
    /// The bytes of the data stream.
    std::size_t dataBytes;
    /// Empty when the checkpoint fits.
    char const* failure;
};

// A memory of 0x4000 bytes takes only regions inside it, and a data stream
// that holds exactly their bytes; a checkpoint that does not fit changes no
// byte, whatever its regions before the one refused.
TEST(WendraSlaveMemoryCP, ACheckpointThatDoesNotFitTheMemoryChangesNothing)
{
    FitCase const cases[] = {
        {"two regions inside, the last up to the end", R"([{"base": 0, "size": 16}, {"base": 16368, "size": 16}])", 32,
         ""},
        {"a region that ends beyond the memory", R"([{"base": 0, "size": 16}, {"base": 12288, "size": 8192}])", 8208,
         "root: Couldn't restore region at 0x3000 of 0x2000 bytes: it ends beyond the memory's 0x4000 bytes"},
        {"a region that starts at the end", R"([{"base": 16384, "size": 1}])", 1,
         "root: Couldn't restore region at 0x4000 of 0x1 bytes: it ends beyond the memory's 0x4000 bytes"},
        {"a region of a negative size", R"([{"base": 0, "size": 16}, {"base": 4096, "size": -4096}])", 16,
         "root: Value -4096 is too small for uint32"},
        {"a region without a size", R"([{"base": 0, "size": 16}, {"base": 4096}])", 16,
         "root: JSON object has no key \"size\""},
        {"fewer bytes than the regions", R"([{"base": 0, "size": 16}, {"base": 4096, "size": 16}])", 31,
         "data: the data stream holds 31 bytes, the regions its root stream lists 32"},
        {"more bytes than the regions", R"([{"base": 0, "size": 16}])", 17,
         "data: the data stream holds 17 bytes, the regions its root stream lists 16"},
    };
    for (FitCase const& c : cases) {
        SCOPED_TRACE(c.label);
        MemoryDevice device(0x4000);
        std::vector<std::uint8_t> const before(0x4000, 0x5A);
        device.write(0, before);
        MemoryStreamInterface streams;
        ASSERT_TRUE(device.checkpoint.saveState(&streams));
        std::string& root = streams.files["root"];
        std::size_t const start = root.find("\"regions\" : [");
        ASSERT_NE(std::string::npos, start) << root;
        std::size_t const end = root.find(']', start);
        root.replace(start, end + 1 - start, std::string("\"regions\" : ") + c.regions);
        streams.files["data"] = std::string(c.dataBytes, '\x11');

        EXPECT_EQ(c.failure, failureOf(device.checkpoint, true, streams));
        EXPECT_EQ(0u, streams.openHandles());
        std::vector<std::uint8_t> const after = device.read(0, 0x4000);
        if (*c.failure != '\0') {
            EXPECT_EQ(before, after);
            continue;
        }
        EXPECT_EQ(std::vector<std::uint8_t>(16, 0x11), device.read(0, 16));
        EXPECT_EQ(std::vector<std::uint8_t>(16, 0x11), device.read(0x3FF0, 16));
        EXPECT_EQ(std::vector<std::uint8_t>(16, 0x5A), device.read(0x10, 16));
    }
}

}  // namespace test_slave_memory_cp_detail
