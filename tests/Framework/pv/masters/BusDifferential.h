#ifndef TESTS_FRAMEWORK_PV_MASTERS_BUSDIFFERENTIAL_H
#define TESTS_FRAMEWORK_PV_MASTERS_BUSDIFFERENTIAL_H

// A differential run of the bus library against a plain model of memory.
// A bus master reaches three memory slaves through a decoder whose windows
// alias (a range twice the size of its slave; a range that the decoder
// folds onto a target window half its size); the third slave takes at most
// four bytes per access. Random operations: reads and writes of every
// generator kind at random sizes, alignments and bursts, direct grants taken
// and used through their host pointers, atomics, exclusives (single beats and
// bursts), slave resets, access-mode changes, and storage that an owner
// provides and withdraws (a withdrawn buffer is freed at once, so that a
// pointer still held into it is a use after free). With Zolvar on, slave A
// lies in an enabled slab, so its changes meet the pages the slab serves. The model keeps per slave
// byte the page's own value, the access modes and the provided storage; every
// read, and every byte read through a grant, is compared with it.
//
// Used by the tests (fixed seeds, with and without Zolvar) and by a fuzz
// target (choices taken from the input). No test framework here: a run
// returns the first difference it found, described, or an empty text.

#include "Framework/pv/core/AtomicAccess.h"
#include "Framework/pv/core/Request.h"
#include "Framework/pv/core/Status.h"
#include "Framework/pv/masters/RandomContextTransactionGenerator.h"
#include "Framework/pv/masters/StreamingTransactionGenerator.h"
#include "Framework/pv/masters/TransactionGenerator.h"
#include "Framework/pv/masters/TransactionGeneratorFactory.h"
#include "Framework/pv/memory/AccessModes.h"
#include "Framework/pv/memory/BusSlave.h"
#include "Framework/pv/memory/BusSlaveFactory.h"
#include "Framework/pv/routing/AddressMapControl.h"
#include "Framework/pv/routing/BusDecoder.h"

#include "GrantHolder.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace pv_test {

/// Where a run's choices come from: a seeded sequence, or the bytes of a fuzz
/// input (a run ends when they are used up). Each choice is a 32-bit number,
/// four input bytes, most significant first; the seeded sequence of seed n
/// is the input made of the high halves of splitmix64's outputs from state n,
/// so a fuzz input can replay the start of a seeded run.
class Choices
{
public:
    explicit Choices(std::uint64_t seed) : state_(seed) {}
    Choices(std::uint8_t const* bytes, std::size_t size) : bytes_(bytes), left_(size), seeded_(false) {}

    /// A number in [0, bound).
    std::uint64_t below(std::uint64_t bound) { return bound <= 1 ? 0 : next() % bound; }
    bool chance(unsigned percent) { return below(100) < percent; }
    bool exhausted() const { return !seeded_ && left_ == 0; }

private:
    std::uint64_t next()
    {
        if (seeded_) {
            // splitmix64: the same sequence with every compiler and library.
            std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
            return (z ^ (z >> 31)) >> 32;
        }
        std::uint64_t value = 0;
        for (int i = 0; i < 4 && left_ != 0; ++i, --left_)
            value = (value << 8) | *bytes_++;
        return value;
    }

    std::uint64_t state_ = 0;
    std::uint8_t const* bytes_ = nullptr;
    std::size_t left_ = 0;
    bool seeded_ = true;
};

class BusDifferential
{
public:
    /// Slave A, 64 KiB, behind a range of twice its size at 0 (the slave
    /// folds it); slave B, 16 KiB, behind a 32 KiB range at 0x80000000 that
    /// the decoder folds onto its 16 KiB window; slave C, 16 KiB at
    /// 0x40000000, at most 4 bytes per access (A and B take 8).
    explicit BusDifferential(std::string const& masterName)
        : decoder_(std::make_unique<pv::BusDecoder>("top:decoder", nullptr))
    {
        zg::Port::connectToWithResult(&map_, &decoder_->getMapControl());
        addSlave("top:ramA", 0x10000, 0x0, 0x20000, 0, 0, 3);
        addSlave("top:ramB", 0x4000, 0x80000000, 0x8000, 0, 0x3FFF, 3);
        addSlave("top:ramC", 0x4000, 0x40000000, 0x4000, 0, 0, 2);
        master_ = std::make_unique<pv::BusMasterImpl>(masterName, nullptr);
        zg::Port::connectToWithResult(&master_->wendra_m, &decoder_->getInput());
        zg::Port::connectToWithResult(&control_, &master_->control);
        plain_ = control_.createTransactionGenerator();
        randomContext_ = control_.createRandomContextTransactionGenerator();
        streaming_ = control_.createStreamingTransactionGenerator();
        plain_->setBusMasterObserver(&holder_);
    }

    ~BusDifferential()
    {
        plain_->setBusMasterObserver(nullptr);
        // Generators and channels go first, while what they lead to lives.
        master_.reset();
        for (Slave& slave : slaves_)
            slave.slave.reset();
    }

    BusDifferential(BusDifferential const&) = delete;
    BusDifferential& operator=(BusDifferential const&) = delete;

    /// Runs up to `steps` operations; the first difference, or "".
    std::string run(Choices& choices, std::size_t steps)
    {
        for (step_ = 0; step_ < steps && failure_.empty() && !choices.exhausted(); ++step_) {
            log_.clear();
            operate(choices);
            history_[step_ % kHistory] = std::to_string(step_) + ": " + log_;
        }
        return failure_;
    }

    /// Operations carried out so far.
    std::size_t steps() const { return step_; }
    pv::BusMasterImpl& master() { return *master_; }

private:
    static constexpr std::uint64_t kBlock = 64;  // modes and storage change in 64-byte blocks
    static constexpr std::uint64_t kPage = 0x1000;

    struct Region
    {
        std::uint8_t kind = 0;  // 1 read, 2 write, 3 both
        std::int32_t owner = -1;
        std::uint32_t offset = 0;
    };

    struct Slave
    {
        std::unique_ptr<pv::BusSlave> slave;
        std::uint64_t size;
        std::uint64_t base;    // master address of the decoder range
        std::uint64_t window;  // size of the decoder range
        std::int32_t width;    // log2 of the widest access the slave takes
        std::vector<std::uint8_t> own;
        std::vector<std::uint8_t> readMode;
        std::vector<std::uint8_t> writeMode;
        std::vector<Region> region;
    };

    enum Kind
    {
        kPlain,
        kRandomContext,
        kStreaming,
    };

    void addSlave(char const* name, std::uint64_t size, std::uint64_t base, std::uint64_t window,
                  std::uint64_t targetBase, std::uint64_t targetTop, std::int32_t width)
    {
        Slave s;
        s.slave.reset(pv::createBusSlave(name, nullptr, size, width));
        s.slave->setAccess(0, ~0ull, pv::ACCESSTYPE_READ_WRITE, pv::ACCESSMODE_MEMORY);
        pv::slave_config_t config = s.slave->config();
        config.setMemoryAtomics();
        s.slave->configure(&config);
        zg::Port* output = map_.mapRange(base, base + window - 1, targetBase, targetTop);
        zg::Port::connectToWithResult(static_cast<pv::Bus*>(output), &s.slave->wendra_s);
        s.size = size;
        s.base = base;
        s.window = window;
        s.width = width;
        s.own.assign(size, 0);
        s.readMode.assign(size, pv::ACCESSMODE_MEMORY);
        s.writeMode.assign(size, pv::ACCESSMODE_MEMORY);
        s.region.assign(size, Region());
        slaves_.push_back(std::move(s));
    }

    // --- the model ---------------------------------------------------------

    Slave* slaveOf(std::uint64_t address)
    {
        for (Slave& s : slaves_) {
            if (address >= s.base && address - s.base < s.window)
                return &s;
        }
        return nullptr;
    }
    static std::uint64_t byteOf(Slave const& s, std::uint64_t address) { return (address - s.base) % s.size; }

    /// The model's copy of provided storage: the owner's buffer itself is
    /// the bus's to change.
    std::uint8_t source(Slave const& s, std::uint64_t b) const
    {
        Region const& r = s.region[b];
        return (r.kind & 1) ? ownerModels_[std::size_t(r.owner)][r.offset] : s.own[b];
    }
    std::uint8_t& sink(Slave& s, std::uint64_t b)
    {
        Region const& r = s.region[b];
        return (r.kind & 2) ? ownerModels_[std::size_t(r.owner)][r.offset] : s.own[b];
    }

    void fail(std::string const& what)
    {
        if (!failure_.empty())
            return;
        std::ostringstream text;
        text << "step " << step_ << ": " << log_ << ": " << what << "\nthe steps before, latest last:";
        for (std::size_t i = 0; i < kHistory; ++i) {
            std::string const& line = history_[(step_ + i) % kHistory];
            if (!line.empty())
                text << "\n  " << line;
        }
        failure_ = text.str();
    }

    static std::string hex(std::uint64_t value)
    {
        std::ostringstream text;
        text << "0x" << std::hex << value;
        return text.str();
    }

    // --- choosing ----------------------------------------------------------

    Slave& pickSlave(Choices& c) { return slaves_[c.below(slaves_.size())]; }

    /// A master address in `s` with `bytes` bytes inside its range.
    static std::uint64_t pickAddress(Choices& c, Slave const& s, std::uint64_t bytes, std::uint64_t alignment)
    {
        std::uint64_t const room = s.window - bytes + 1;
        return s.base + (c.below(room) & ~(alignment - 1));
    }

    // --- operations --------------------------------------------------------

    void operate(Choices& c)
    {
        std::uint64_t const pick = c.below(100);
        if (pick < 20)
            generatorWrite(c);
        else if (pick < 45)
            generatorRead(c);
        else if (pick < 53)
            takeGrant(c);
        else if (pick < 62)
            readThroughGrant(c);
        else if (pick < 68)
            writeThroughGrant(c);
        else if (pick < 74)
            atomic(c);
        else if (pick < 76)
            exclusive(c);
        else if (pick < 78)
            exclusiveBurst(c);
        else if (pick < 79)
            resetSlave(c);
        else if (pick < 88)
            changeModes(c);
        else if (pick < 94)
            provide(c);
        else
            withdraw(c);
    }

    /// The outcome the model predicts for a generator access, byte by byte:
    /// `at` lists the slave bytes moved (in data order, -1 where nothing
    /// moves), and the status.
    struct Outcome
    {
        std::uint32_t status = pv::TxStatusOK;
        std::vector<std::int64_t> at;
        std::vector<bool> zero;  // read as zeros (ignore mode)
    };

    /// One piece that lies in one 4 KiB page: bytes in address order until a
    /// byte whose mode aborts (the page stops at the granule that aborts).
    void piece(Slave& s, bool read, std::uint64_t address, std::uint64_t bytes, std::size_t dataIndex, Outcome& out)
    {
        for (std::uint64_t i = 0; i < bytes; ++i) {
            std::uint64_t const b = byteOf(s, address + i);
            std::uint8_t const mode = read ? s.readMode[b] : s.writeMode[b];
            if (mode == pv::ACCESSMODE_ABORT) {
                out.status = pv::mergeStatus(out.status, pv::TxStatusAbort);
                return;
            }
            if (mode == pv::ACCESSMODE_MEMORY)
                out.at[dataIndex + i] = std::int64_t(b);
            else
                out.zero[dataIndex + i] = true;
        }
    }

    Outcome predict(Kind kind, Slave& s, bool read, std::uint64_t address, std::int32_t log2Size, std::uint32_t beats,
                    bool statusArray)
    {
        std::uint64_t const beat = std::uint64_t(1) << log2Size;
        std::uint64_t const bytes = beat * beats;
        Outcome out;
        out.at.assign(bytes, -1);
        out.zero.assign(bytes, false);
        bool const crosses = (address & (kPage - 1)) + bytes > kPage;
        if (crosses) {
            if (kind == kPlain || (address & (beat - 1)) != 0) {
                out.status = pv::TxStatusAbort;
                return out;
            }
            for (std::uint64_t done = 0; done < bytes;) {
                std::uint64_t const here = std::min(bytes - done, kPage - ((address + done) & (kPage - 1)));
                piece(s, read, address + done, here, std::size_t(done), out);
                done += here;
            }
            return out;
        }
        // One beat moves from its address rounded down (reads to the beat,
        // writes of 4 bytes or more to 4), unless the slave takes it as
        // narrower beats, which move from the address as given.
        std::uint64_t from = address;
        bool const narrowed = log2Size > s.width && statusArray;
        if (beats == 1 && !narrowed)
            from = read ? address & ~(beat - 1) : (beat >= 4 ? address & ~std::uint64_t(3) : address);
        piece(s, read, from, bytes, 0, out);
        return out;
    }

    /// An address for an access of `beats` x `beat` bytes: bursts anywhere,
    /// single beats aligned or, now and then, unaligned inside a 64-byte
    /// block (a block has one mode and one storage, so where the page rounds
    /// the beat to does not depend on how it divided itself).
    std::uint64_t accessAddress(Choices& c, Slave const& s, std::uint64_t beat, std::uint32_t beats, bool read)
    {
        std::uint64_t const bytes = beat * beats;
        if (beats > 1 || !c.chance(25))
            return pickAddress(c, s, bytes, beats > 1 ? 1 : beat);
        for (;;) {
            std::uint64_t const address = pickAddress(c, s, bytes, 1);
            std::uint64_t const from =
                read ? address & ~(beat - 1) : (beat >= 4 ? address & ~std::uint64_t(3) : address);
            std::uint64_t const block = address & ~(kBlock - 1);
            if (from >= block && address + bytes <= block + kBlock && from + bytes <= block + kBlock)
                return address;
        }
    }

    void shape(Choices& c, std::int32_t& log2Size, std::uint32_t& beats)
    {
        log2Size = std::int32_t(c.below(5));
        beats = c.chance(60) ? 1 : std::uint32_t(2 + c.below(std::max<std::uint64_t>(2, 256 >> log2Size)));
    }

    std::uint32_t send(Kind kind, bool read, std::uint64_t address, std::int32_t log2Size, std::uint32_t beats,
                       std::uint8_t* data, std::uint8_t* statuses)
    {
        if (kind == kPlain) {
            bool const ok = read ? plain_->readBurst(address, data, log2Size, beats, false, statuses)
                                 : plain_->writeBurst(address, data, log2Size, beats, false, statuses);
            return ok ? static_cast<std::uint32_t>(pv::TxStatusOK) : 0u;
        }
        pv::RandomContextAccess access;
        access.log2Size = log2Size;
        access.beats = beats;
        access.data = data;
        access.statusArray = statuses;
        pv::RequestHead head;
        return (read ? randomContext_->read(pv::TransactionAttributes(), head, address, access)
                     : randomContext_->write(pv::TransactionAttributes(), head, address, access))
            .status;
    }

    void describe(char const* what, Kind kind, std::uint64_t address, std::int32_t log2Size, std::uint32_t beats)
    {
        std::ostringstream text;
        text << what
             << (kind == kPlain           ? " plain "
                 : kind == kRandomContext ? " random-context "
                                          : " streaming ")
             << beats << " x " << (1u << log2Size) << " bytes at " << hex(address);
        log_ = text.str();
    }

    /// The plain generator reports success or failure only.
    bool statusMatches(Kind kind, std::uint32_t got, std::uint32_t expected)
    {
        if (kind == kPlain)
            return (got == pv::TxStatusOK) == (expected == pv::TxStatusOK);
        return got == expected;
    }

    void generatorWrite(Choices& c)
    {
        Kind const kind = c.chance(50) ? kPlain : kRandomContext;
        Slave& s = pickSlave(c);
        std::int32_t log2Size;
        std::uint32_t beats;
        shape(c, log2Size, beats);
        std::uint64_t const beat = std::uint64_t(1) << log2Size;
        std::uint64_t const address = accessAddress(c, s, beat, beats, false);
        bool const withStatus = c.chance(70);
        describe("write", kind, address, log2Size, beats);
        Outcome const expected = predict(kind, s, false, address, log2Size, beats, withStatus);
        std::vector<std::uint8_t> data(beat * beats);
        for (std::uint8_t& byte : data)
            byte = std::uint8_t(c.below(256));
        std::vector<std::uint8_t> statuses(beats, 0xEE);
        std::uint32_t const got =
            send(kind, false, address, log2Size, beats, data.data(), withStatus ? statuses.data() : nullptr);
        if (!statusMatches(kind, got, expected.status))
            fail("status " + std::to_string(got) + ", expected " + std::to_string(expected.status));
        // Failed accesses may have moved part of their bytes: the model
        // follows what it predicts either way.
        for (std::size_t i = 0; i < data.size(); ++i) {
            if (expected.at[i] >= 0)
                sink(s, std::uint64_t(expected.at[i])) = data[i];
        }
        if (expected.status == pv::TxStatusOK && withStatus)
            checkStatuses(statuses);
    }

    void checkStatuses(std::vector<std::uint8_t> const& statuses)
    {
        for (std::size_t i = 0; i < statuses.size(); ++i) {
            if (statuses[i] != pv::TxStatusOK)
                fail("beat " + std::to_string(i) + " has status " + std::to_string(statuses[i]));
        }
    }

    void checkBytes(std::uint8_t const* data, Outcome const& expected, Slave const& s)
    {
        for (std::size_t i = 0; i < expected.at.size(); ++i) {
            std::uint8_t const want = expected.at[i] >= 0 ? source(s, std::uint64_t(expected.at[i])) : 0;
            if (data[i] != want) {
                fail("byte " + std::to_string(i) + " reads " + hex(data[i]) + ", the model holds " + hex(want));
                return;
            }
        }
    }

    void generatorRead(Choices& c)
    {
        std::uint64_t const pick = c.below(10);
        if (pick < 2) {
            streamRead(c);
            return;
        }
        Kind const kind = pick < 6 ? kPlain : kRandomContext;
        Slave& s = pickSlave(c);
        std::int32_t log2Size;
        std::uint32_t beats;
        shape(c, log2Size, beats);
        std::uint64_t const beat = std::uint64_t(1) << log2Size;
        std::uint64_t const address = accessAddress(c, s, beat, beats, true);
        bool const withStatus = c.chance(70);
        describe("read", kind, address, log2Size, beats);
        Outcome const expected = predict(kind, s, true, address, log2Size, beats, withStatus);
        std::vector<std::uint8_t> data(beat * beats, 0xA5);
        std::vector<std::uint8_t> statuses(beats, 0xEE);
        std::uint32_t const got =
            send(kind, true, address, log2Size, beats, data.data(), withStatus ? statuses.data() : nullptr);
        if (!statusMatches(kind, got, expected.status))
            fail("status " + std::to_string(got) + ", expected " + std::to_string(expected.status));
        if (expected.status != pv::TxStatusOK)
            return;
        checkBytes(data.data(), expected, s);
        if (withStatus)
            checkStatuses(statuses);
    }

    /// A window of the streaming generator: often one it had before, so that
    /// what it fetched (and the direct pointers it holds) is used again.
    void streamRead(Choices& c)
    {
        Slave& s = pickSlave(c);
        std::uint64_t address;
        std::uint64_t length;
        if (c.chance(50)) {
            address = s.base + kPage * c.below(4);
            length = std::min(kPage * (1 + c.below(2)), s.base + s.window - address);
        } else {
            length = 1 + c.below(3 * kPage);
            address = pickAddress(c, s, length, 1);
        }
        describe("read", kStreaming, address, 0, std::uint32_t(length));
        Outcome expected;
        expected.at.assign(length, -1);
        expected.zero.assign(length, false);
        piece(s, true, address, length, 0, expected);
        if (expected.status != pv::TxStatusOK)
            return;  // the stream's failure ends at a page the model does not place
        streaming_->setRange(address, length);
        streaming_->seek(address);
        std::vector<std::uint8_t> data(length);
        std::uint64_t done = 0;
        while (done < length) {
            std::uint8_t const* bytes = nullptr;
            std::uint32_t count = std::uint32_t(length - done);
            if (!streaming_->next(bytes, count) || count == 0) {
                fail("the stream ended after " + std::to_string(done) + " bytes");
                return;
            }
            std::memcpy(data.data() + done, bytes, count);
            done += count;
        }
        checkBytes(data.data(), expected, s);
    }

    /// A grant asked for on its own (either generator), or along with a
    /// random-context access of four bytes, which may ask to hear of writes
    /// behind its read pointer.
    void takeGrant(Choices& c)
    {
        Slave& s = pickSlave(c);
        bool const read = c.chance(50);
        std::uint64_t const how = c.below(3);
        std::uint64_t const address = pickAddress(c, s, 4, how == 2 ? 4 : 1);
        log_ = std::string("take a ") + (read ? "read" : "write") + " grant at " + hex(address) +
               (how == 0   ? " (plain)"
                : how == 1 ? " (random-context)"
                           : " (with an access)");
        bool granted;
        if (how < 2) {
            pv::TransactionGeneratorBase& generator =
                how == 0 ? static_cast<pv::TransactionGeneratorBase&>(*plain_) : *randomContext_;
            granted = holder_.take(generator, read, address);
        } else {
            granted = accessWithGrant(c, s, read, address);
        }
        if (granted) {
            GrantHolder::Grant const& grant = holder_.live.back();
            if (grant.first > address || address > grant.last || slaveOf(grant.first) != &s ||
                slaveOf(grant.last) != &s || (grant.first ^ grant.last) >= kPage)
                fail("the grant covers " + hex(grant.first) + ".." + hex(grant.last));
            else
                checkGrant(grant, grant.first, grant.last, 8);
        }
        // Masters keep a few grants at a time.
        if (holder_.live.size() > 8)
            holder_.live.erase(holder_.live.begin());
    }

    bool accessWithGrant(Choices& c, Slave& s, bool read, std::uint64_t address)
    {
        Outcome const expected = predict(kRandomContext, s, read, address, 2, 1, false);
        std::uint8_t data[4];
        for (std::uint8_t& byte : data)
            byte = std::uint8_t(c.below(256));
        pv::DirectAccessReply reply;
        pv::RandomContextAccess access;
        access.log2Size = 2;
        access.data = data;
        access.directReply = &reply;
        access.writeTracking = std::uint8_t(c.below(2));
        pv::RequestHead head;
        std::uint32_t const status = (read ? randomContext_->read(pv::TransactionAttributes(), head, address, access)
                                           : randomContext_->write(pv::TransactionAttributes(), head, address, access))
                                         .status;
        if (status != expected.status)
            fail("status " + std::to_string(status) + ", expected " + std::to_string(expected.status));
        if (read && expected.status == pv::TxStatusOK)
            checkBytes(data, expected, s);
        for (std::size_t i = 0; !read && i < 4; ++i) {
            if (expected.at[i] >= 0)
                sink(s, std::uint64_t(expected.at[i])) = data[i];
        }
        if (reply.pointer == nullptr)
            return false;
        holder_.live.push_back(GrantHolder::Grant{reply.windowFirst, reply.windowLast, reply.pointer, reply.access});
        return true;
    }

    /// The bytes of a grant in [first, last], every `stride`-th one, are
    /// served as the bus serves them. (A grant lies in one page of one slave.)
    void checkGrant(GrantHolder::Grant const& grant, std::uint64_t first, std::uint64_t last, std::uint64_t stride)
    {
        Slave& s = *slaveOf(grant.first);
        std::uint64_t const base = byteOf(s, grant.first);
        for (std::uint64_t address = first; address <= last && failure_.empty(); address += stride) {
            std::uint64_t const b = base + (address - grant.first);
            if ((grant.access & pv::DirectAccessReply::kWrite) && s.writeMode[b] != pv::ACCESSMODE_MEMORY)
                fail("a write grant covers " + hex(address) + ", which no longer writes memory");
            if (!(grant.access & pv::DirectAccessReply::kRead))
                continue;
            if (s.readMode[b] != pv::ACCESSMODE_MEMORY)
                fail("a read grant covers " + hex(address) + ", which no longer reads memory");
            else if (grant.pointer[address - grant.first] != source(s, b))
                fail("the grant holds " + hex(grant.pointer[address - grant.first]) + " at " + hex(address) +
                     ", the model " + hex(source(s, b)));
        }
    }

    /// Every grant still held, a byte in every eight (modes and storage
    /// change in 64-byte blocks, and a stale grant differs from the model in
    /// most bytes): what a change of modes or storage must have revoked.
    void checkAllGrants()
    {
        for (GrantHolder::Grant const& grant : holder_.live)
            checkGrant(grant, grant.first, grant.last, 8);
    }

    GrantHolder::Grant const* pickGrant(Choices& c, std::uint32_t access)
    {
        std::vector<GrantHolder::Grant const*> usable;
        for (GrantHolder::Grant const& grant : holder_.live) {
            if (grant.access & access)
                usable.push_back(&grant);
        }
        return usable.empty() ? nullptr : usable[c.below(usable.size())];
    }

    void readThroughGrant(Choices& c)
    {
        GrantHolder::Grant const* grant = pickGrant(c, pv::DirectAccessReply::kRead);
        log_ = "no read grant held";
        if (grant == nullptr)
            return;
        std::uint64_t const span = grant->last - grant->first + 1;
        std::uint64_t const length = 1 + c.below(std::min<std::uint64_t>(span, 256));
        std::uint64_t const first = grant->first + c.below(span - length + 1);
        log_ = "read " + std::to_string(length) + " bytes at " + hex(first) + " through the grant of " +
               hex(grant->first) + ".." + hex(grant->last);
        checkGrant(*grant, first, first + length - 1, 1);
    }

    void writeThroughGrant(Choices& c)
    {
        GrantHolder::Grant const* grant = pickGrant(c, pv::DirectAccessReply::kWrite);
        log_ = "no write grant held";
        if (grant == nullptr)
            return;
        std::uint64_t const span = grant->last - grant->first + 1;
        std::uint64_t const length = 1 + c.below(std::min<std::uint64_t>(span, 64));
        std::uint64_t const first = grant->first + c.below(span - length + 1);
        log_ = "write " + std::to_string(length) + " bytes at " + hex(first) + " through the grant of " +
               hex(grant->first) + ".." + hex(grant->last);
        Slave& s = *slaveOf(first);
        for (std::uint64_t address = first; address < first + length; ++address) {
            std::uint64_t const b = byteOf(s, address);
            if (s.writeMode[b] != pv::ACCESSMODE_MEMORY) {
                fail("a write grant covers " + hex(address) + ", which no longer writes memory");
                return;
            }
            std::uint8_t const value = std::uint8_t(c.below(256));
            grant->pointer[address - grant->first] = value;
            sink(s, b) = value;
        }
    }

    void atomic(Choices& c)
    {
        Slave& s = pickSlave(c);
        std::int32_t const log2Size = 2 + std::int32_t(c.below(2));
        std::uint64_t const bytes = std::uint64_t(1) << log2Size;
        std::uint64_t const address = pickAddress(c, s, bytes, bytes);
        std::uint8_t operand[8] = {};
        for (std::uint64_t i = 0; i < bytes; ++i)
            operand[i] = std::uint8_t(c.below(256));
        bool const withStatus = c.chance(50);
        log_ = "atomic add of " + std::to_string(bytes) + " bytes at " + hex(address) +
               (withStatus ? " with a status array" : "");
        pv::AtomicAccess record;
        record.init(far_atomic::Add, false, true, operand, std::uint32_t(bytes));
        pv::UserPayloadBase payload = pv::UserPayloadBase::forAtomic(record);
        pv::TransactionAttributes attributes;
        attributes.fourthWord = pv::UserPayloadBase::kAtomic;
        pv::RandomContextAccess access;
        access.log2Size = log2Size;
        std::uint8_t data[8] = {};
        access.data = data;
        access.payload = &payload;
        std::uint8_t statusByte = 0xEE;
        access.statusArray = withStatus ? &statusByte : nullptr;
        pv::RequestHead head;
        std::uint64_t const b = byteOf(s, address);
        std::uint8_t const readMode = s.readMode[b];
        std::uint64_t old = 0;
        for (std::uint64_t i = 0; i < bytes; ++i)
            old |= std::uint64_t(readMode == pv::ACCESSMODE_MEMORY ? sink(s, b + i) : 0) << (8 * i);
        std::uint32_t const status = randomContext_->read(attributes, head, address, access).status;
        if (status != pv::TxStatusNoData)
            fail("status " + std::to_string(status) + ", expected 5");
        if (log2Size > s.width) {
            // Wider than the slave: refused whole, status array or not, and
            // memory keeps its bytes (the model is not changed).
            if (record.handled != 1 || record.status != pv::AtomicAccess::NotSupported)
                fail("an atomic wider than the slave ended handled " + std::to_string(record.handled) +
                     " with status " + std::to_string(record.status));
            return;
        }
        if (readMode == pv::ACCESSMODE_MEMORY && s.writeMode[b] != pv::ACCESSMODE_MEMORY) {
            if (record.handled != 0)
                fail("an atomic was handled on memory that does not take writes");
            return;
        }
        if (record.handled != 1) {
            fail("the atomic was not handled");
            return;
        }
        if (readMode == pv::ACCESSMODE_ABORT) {
            if (record.status != pv::TxStatusAbort)
                fail("atomic status " + std::to_string(record.status) + " on aborting memory");
            return;
        }
        std::uint64_t got = 0;
        std::memcpy(&got, record.oldValue, bytes);
        if (got != old)
            fail("the atomic's old value is " + hex(got) + ", the model " + hex(old));
        if (readMode != pv::ACCESSMODE_MEMORY)
            return;
        std::uint64_t add = 0;
        std::memcpy(&add, operand, bytes);
        std::uint64_t const result = old + add;
        for (std::uint64_t i = 0; i < bytes; ++i)
            sink(s, b + i) = std::uint8_t(result >> (8 * i));
    }

    void exclusive(Choices& c)
    {
        Slave& s = pickSlave(c);
        bool const read = c.chance(50);
        std::int32_t const log2Size = 2 + std::int32_t(c.below(3));
        std::uint64_t const bytes = std::uint64_t(1) << log2Size;
        std::uint64_t const address = pickAddress(c, s, bytes, bytes);
        bool const withStatus = c.chance(70);
        log_ = std::string("exclusive ") + (read ? "read" : "write") + " of " + std::to_string(bytes) + " bytes at " +
               hex(address);
        std::uint8_t data[16];
        std::memset(data, 0x3C, sizeof data);
        std::uint8_t status = 0xEE;
        plain_->setExclusive(true);
        bool const ok = read ? plain_->read(address, log2Size, data, false, withStatus ? &status : nullptr)
                             : plain_->write(address, log2Size, data, false, withStatus ? &status : nullptr);
        plain_->setExclusive(false);
        std::uint64_t const b = byteOf(s, address);
        std::uint8_t const mode = read ? s.readMode[b] : s.writeMode[b];
        // No monitor covers these slaves: a plain exclusive fails with 7, and
        // so does one wider than the slave, status array or not; ignored
        // ones succeed.
        bool const wide = log2Size > s.width;
        std::uint32_t const expected = wide                            ? pv::TxStatusExclusiveFailed
                                       : mode == pv::ACCESSMODE_MEMORY ? pv::TxStatusExclusiveFailed
                                       : mode == pv::ACCESSMODE_ABORT  ? pv::TxStatusAbort
                                                                       : pv::TxStatusOK;
        if (ok != (expected == pv::TxStatusOK))
            fail(std::string("the exclusive ") + (ok ? "succeeded" : "failed"));
        if (withStatus && status != expected)
            fail("status byte " + std::to_string(status) + ", expected " + std::to_string(expected));
    }

    /// An exclusive burst whose bytes together are more than the slave takes
    /// in one access (on slave C often a burst of 4-byte beats): it fails
    /// with 7 in every beat, whatever the modes, and writes nothing.
    void exclusiveBurst(Choices& c)
    {
        Slave& s = pickSlave(c);
        bool const read = c.chance(50);
        std::int32_t const log2Size = std::int32_t(c.below(std::uint64_t(s.width) + 1));
        std::uint64_t const beat = std::uint64_t(1) << log2Size;
        std::uint32_t const beats = std::uint32_t((std::uint64_t(1) << s.width) / beat + 1 + c.below(4));
        // Inside one 64-byte block, so inside one page.
        std::uint64_t const address = pickAddress(c, s, 64, 64);
        bool const withStatus = c.chance(70);
        describe(read ? "exclusive read" : "exclusive write", kPlain, address, log2Size, beats);
        std::vector<std::uint8_t> data(beat * beats);
        for (std::uint8_t& byte : data)
            byte = std::uint8_t(c.below(256));
        std::vector<std::uint8_t> statuses(beats, 0xEE);
        plain_->setExclusive(true);
        bool const ok = read ? plain_->readBurst(address, data.data(), log2Size, beats, false,
                                                 withStatus ? statuses.data() : nullptr)
                             : plain_->writeBurst(address, data.data(), log2Size, beats, false,
                                                  withStatus ? statuses.data() : nullptr);
        plain_->setExclusive(false);
        if (ok)
            fail("the exclusive burst succeeded");
        for (std::size_t i = 0; withStatus && i < statuses.size(); ++i) {
            if (statuses[i] != pv::TxStatusExclusiveFailed) {
                fail("beat " + std::to_string(i) + " has status " + std::to_string(statuses[i]) + ", expected 7");
                return;
            }
        }
    }

    void resetSlave(Choices& c)
    {
        Slave& s = pickSlave(c);
        log_ = "reset of a slave";
        s.slave->resetChannels();
    }

    /// A run of 64-byte blocks of a slave: [first, end) in slave addresses.
    void pickBlocks(Choices& c, Slave const& s, std::uint64_t& first, std::uint64_t& end)
    {
        std::uint64_t const blocks = s.size / kBlock;
        std::uint64_t const count = c.chance(30) ? 1 + c.below(blocks / 4) : 1 + c.below(kPage / kBlock * 2);
        std::uint64_t const start = c.below(blocks - std::min(count, blocks) + 1);
        first = start * kBlock;
        end = std::min(s.size, first + count * kBlock);
    }

    void changeModes(Choices& c)
    {
        Slave* s = &pickSlave(c);
        std::uint64_t first, end;
        pickBlocks(c, *s, first, end);
        pv::accessType const type = pv::accessType(c.below(3));
        std::uint64_t const pick = c.below(10);
        pv::accessMode const mode = pick < 5   ? pv::ACCESSMODE_MEMORY
                                    : pick < 8 ? pv::ACCESSMODE_ABORT
                                               : pv::ACCESSMODE_IGNORE;
        log_ = "modes of " + hex(first) + ".." + hex(end - 1) + ": type " + std::to_string(type) + ", mode " +
               std::to_string(mode);
        s->slave->setAccess(first, end, type, mode);
        for (std::uint64_t b = first; b < end; ++b) {
            if (type != pv::ACCESSTYPE_WRITE)
                s->readMode[b] = std::uint8_t(mode);
            if (type != pv::ACCESSTYPE_READ)
                s->writeMode[b] = std::uint8_t(mode);
        }
        checkAllGrants();
    }

    void assign(Slave& s, std::uint64_t first, std::uint64_t end, std::uint8_t kind, std::int32_t owner)
    {
        for (std::uint64_t b = first; b < end; ++b) {
            Region& r = s.region[b];
            if (r.owner >= 0)
                --ownerBytes_[std::size_t(r.owner)];
            r = Region{kind, kind == 0 ? -1 : owner, std::uint32_t(b - first)};
            if (r.owner >= 0)
                ++ownerBytes_[std::size_t(r.owner)];
        }
    }

    /// Owners free the buffers that no storage region uses any more.
    void freeUnused()
    {
        for (std::size_t i = 0; i < owners_.size(); ++i) {
            if (owners_[i] && ownerBytes_[i] == 0) {
                owners_[i].reset();
                std::vector<std::uint8_t>().swap(ownerModels_[i]);
            }
        }
    }

    void provide(Choices& c)
    {
        Slave* s = &pickSlave(c);
        std::uint64_t first, end;
        pickBlocks(c, *s, first, end);
        std::uint8_t const kind = std::uint8_t(1 + c.below(3));
        auto buffer = std::make_unique<std::uint8_t[]>(end - first);
        // The owner's bytes, from one choice.
        std::uint32_t state = std::uint32_t(c.below(std::uint64_t(1) << 32)) | 1;
        for (std::uint64_t i = 0; i < end - first; ++i) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            buffer[i] = std::uint8_t(state);
        }
        log_ = "storage of kind " + std::to_string(kind) + " for " + hex(first) + ".." + hex(end - 1);
        std::uint8_t* const storage = buffer.get();
        if (kind == 1)
            s->slave->provideReadStorage(first, end, storage);
        else if (kind == 2)
            s->slave->provideWriteStorage(first, end, storage);
        else
            s->slave->provideReadWriteStorage(first, end, storage);
        ownerModels_.emplace_back(buffer.get(), buffer.get() + (end - first));
        owners_.push_back(std::move(buffer));
        ownerBytes_.push_back(0);
        assign(*s, first, end, kind, std::int32_t(owners_.size() - 1));
        freeUnused();
        checkAllGrants();
    }

    void withdraw(Choices& c)
    {
        Slave* s = &pickSlave(c);
        std::uint64_t first, end;
        pickBlocks(c, *s, first, end);
        log_ = "storage withdrawn from " + hex(first) + ".." + hex(end - 1);
        s->slave->provideReadWriteStorage(first, end, nullptr);
        assign(*s, first, end, 0, -1);
        freeUnused();
        checkAllGrants();
    }

    std::vector<Slave> slaves_;
    std::unique_ptr<pv::BusDecoder> decoder_;
    pv::AddressMapControl map_;
    std::unique_ptr<pv::BusMasterImpl> master_;
    pv::TransactionMasterControl control_;
    pv::TransactionGenerator* plain_ = nullptr;
    pv::RandomContextTransactionGenerator* randomContext_ = nullptr;
    pv::StreamingTransactionGenerator* streaming_ = nullptr;
    GrantHolder holder_;
    std::vector<std::unique_ptr<std::uint8_t[]>> owners_;
    std::vector<std::vector<std::uint8_t>> ownerModels_;
    std::vector<std::size_t> ownerBytes_;
    std::size_t step_ = 0;
    /// What the step does, for the report of a difference.
    std::string log_;
    static constexpr std::size_t kHistory = 16;
    std::string history_[kHistory];
    std::string failure_;
};

}  // namespace pv_test

#endif
