/*
 * Implements a component that reports accesses and then answers or aborts them. The constructor
 * places an inner bus slave between the published bus port and a private device port, whose read
 * and write handlers are members of this class. A request therefore enters at the bus, passes
 * through the slave and ends in one of those handlers. Debug accesses share the same handlers, so
 * they warn and abort as ordinary ones do.
 */
#include "Framework/pv/memory/WarningMemory.h"

#include "Framework/pv/memory/BusSlave.h"
#include "Framework/pv/memory/BusSlaveFactory.h"
#include "Framework/pv/memory/Messages.h"
#include "Framework/zg/parameters/Params.h"

#include <cstring>

namespace WarningMemory_NS {

namespace {

// 4 GiB, the size given to the inner slave.
constexpr std::uint64_t kWindowSize = 0x100000000ull;
// Width codes are base-2 logarithms of the byte count: 1 << 3 is 8.
constexpr std::int32_t kWidthCode8Bytes = 3;

bool boolOr(zg::Params const& params, char const* key, bool fallback)
{
    // Starts as the fallback, which is what the caller gets if getBool writes nothing.
    bool value = fallback;
    zg::Params::ConstEntry(params, key).getBool(value);
    return value;
}

// The byte count of a width code; 0 for codes outside 1 to 16 bytes.
int byteCount(std::uint32_t widthLog2)
{
    return widthLog2 <= 4 ? 1 << widthLog2 : 0;
}

}  // namespace

WarningMemory::WarningMemory(std::string const& instanceName, zg::SimulationContext* context, zg::Params const& params)
    : zg::Component(instanceName, context), bus(0), warnOnReads_(boolOr(params, "warn_on_reads", true)),
      warnOnWrites_(boolOr(params, "warn_on_writes", true)), abortOnReads_(boolOr(params, "abort_on_reads", false)),
      abortOnWrites_(boolOr(params, "abort_on_writes", false)), readData_(0), slave_(nullptr)
{
    // All 64 bits: reads of the upper word return bits 63 to 32.
    zg::Params::ConstEntry(params, "read_data").getUint64(readData_);
    zg::Params::ConstEntry(params, "warning").getString(warning_);

    publishPort("wendra_s", &bus);
    // The slave must exist before its two ports can be connected below.
    slave_ =
        pv::createBusSlave(makeChildName(pv::msg::memory::kWarningMemoryChild), context, kWindowSize, kWidthCode8Bytes);
    addBusSlave(slave_);
    zg::Port::connectToWithResult(&bus, &slave_->wendra_s);
    zg::Port::connectToWithResult(&slave_->device, &device_);
    device_.read.bindMember<&WarningMemory::read>(this);
    device_.debugRead.bindMember<&WarningMemory::read>(this);
    device_.write.bindMember<&WarningMemory::write>(this);
    device_.debugWrite.bindMember<&WarningMemory::write>(this);
}

WarningMemory::~WarningMemory()
{
    // Both ports are unhooked while the members are still alive, because the device handlers are
    // bound to this object.
    bus.disconnectAll();
    device_.disconnectAll();
}

pv::Tx_Result WarningMemory::read(pv::ReadTransaction transaction)
{
    namespace m = pv::msg::memory;
    int const bytes = byteCount(transaction.widthLog2);
    // The warning comes before the abort check, so an aborted read is still reported.
    if (warnOnReads_)
        printMessage(kSeverityWarning, m::kWarningMemoryRead, warning_.c_str(), bytes,
                     static_cast<unsigned long long>(transaction.address),
                     abortOnReads_ ? m::kWarningMemoryReadAborting : "");
    if (abortOnReads_)
        return pv::Tx_Result(2);
    // Without a buffer or with an unknown width nothing is copied, yet the read still completes
    // with status 1.
    if (transaction.data != nullptr && bytes != 0) {
        // The value in little-endian order followed by zeros: narrow reads
        // take their bytes from byte (address & 7), a 64-bit read the whole.
        std::uint8_t lanes[24] = {};
        for (unsigned i = 0; i < 8; ++i)
            lanes[i] = static_cast<std::uint8_t>(readData_ >> (8 * i));
        // With read_data 0x1122334455667788, a 4-byte read at an address ending in 4 copies 44 33
        // 22 11. The furthest reach is start 7 plus 16 bytes, 23 in all, which fits the 24 lanes.
        std::size_t const start = transaction.widthLog2 == 3 ? 0 : (transaction.address & 7);
        std::memcpy(transaction.data, lanes + start, static_cast<std::size_t>(bytes));
    }
    return pv::Tx_Result(1);
}

pv::Tx_Result WarningMemory::write(pv::WriteTransaction transaction)
{
    namespace m = pv::msg::memory;
    int const bytes = byteCount(transaction.widthLog2);
    std::uint64_t shown = 0;
    if (transaction.data != nullptr) {
        if (bytes == 16) {
            std::uint64_t halves[2];
            std::memcpy(halves, transaction.data, sizeof halves);
            // The message has room for one 64-bit value, so the halves are ORed: 0x1 and 0x10 show
            // as 0x11.
            shown = halves[0] | halves[1];
        } else if (bytes != 0) {
            std::uint8_t const* const data = transaction.data;
            // Bytes 34 12 give 0x1234. The cast to 64 bits comes before the shift because shifts
            // reach 56.
            for (int i = 0; i < bytes; ++i)
                shown |= static_cast<std::uint64_t>(data[i]) << (8 * i);
        }
    }
    if (warnOnWrites_)
        printMessage(kSeverityWarning, m::kWarningMemoryWrite, warning_.c_str(), bytes,
                     static_cast<unsigned long long>(shown), static_cast<unsigned long long>(transaction.address),
                     abortOnWrites_ ? m::kWarningMemoryAborting : m::kWarningMemoryIgnoring);
    // The data is dropped either way; the setting only picks the status.
    return pv::Tx_Result(abortOnWrites_ ? 2 : 1);
}

}  // namespace WarningMemory_NS
