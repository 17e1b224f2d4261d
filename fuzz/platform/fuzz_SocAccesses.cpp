// The SoC peripheral block under guest and debugger traffic, its stubs made
// 64 KiB, a recording device on its output. The input is a run of accesses
// of ten bytes: a flags byte (bit 0 write, bit 1 debug access, bits 4:2 the
// width as log2 of bytes, up to 16 bytes; bits 7:6 the region: 0 the 32-bit
// address as given, 1 the register windows (0x40000000 plus its low 18
// bits), 2 the stubs (0x40020000 plus its low 17 bits), 3 above 4 GiB), a
// 32-bit little-endian address, four data bytes and a byte that is skipped.
//
// What must hold: nothing crashes; what leaves through "wendra_m" is the
// address software used, never one the block claims for its children; an
// address above 4 GiB aborts; the register blocks answer aligned reads of
// up to 4 bytes and aligned 4-byte writes and abort everything else.

#include "Framework/pv/masters/TransactionGenerator.h"
#include "Framework/pv/masters/TransactionGeneratorFactory.h"
#include "Framework/pv/memory/AccessModes.h"
#include "Framework/pv/memory/BusSlave.h"
#include "Framework/pv/memory/BusSlaveFactory.h"
#include "Framework/zg/objects/ZGControlProtocol.h"
#include "Framework/zg/parameters/Params.h"
#include "platform/soc/Halvo_SoC.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

/// What the device on the block's output saw last.
struct Board
{
    bool seen = false;
    std::uint64_t address = 0;
};

/// Keeps the first address of an access (wide ones may come in beats).
pv::Tx_Result see(void* self, std::uint64_t address)
{
    auto* board = static_cast<Board*>(self);
    if (!board->seen)
        board->address = address;
    board->seen = true;
    return pv::Tx_Result(1);
}

bool claimed(std::uint64_t address)
{
    return (address >= 0x40000000 && address <= 0x40000FFF) || (address >= 0x40010000 && address <= 0x40010FFF) ||
           (address >= 0x40020000 && address <= 0x4003FFFF);
}

bool inRegisterWindow(std::uint64_t address)
{
    return (address >= 0x40000000 && address <= 0x40000FFF) || (address >= 0x40010000 && address <= 0x40010FFF);
}

std::uint64_t addressOf(std::uint8_t flags, std::uint32_t raw)
{
    switch (flags >> 6) {
    case 1:
        return 0x40000000u + (raw & 0x3FFFFu);
    case 2:
        return 0x40020000u + (raw & 0x1FFFFu);
    case 3:
        return (std::uint64_t{1} << 32) | raw;
    default:
        return raw;
    }
}

/// The block on its board, made once for every input (each input starts
/// with a control-protocol reset): building it per input would take most of
/// the time.
struct Rig
{
    Rig()
    {
        zg::ComponentFactory* const factory = Meridan_NMS::Halvo_SoC_ComponentFactoryClass::create();
        soc.reset(static_cast<Meridan_NMS::Component__Halvo_SoC*>(factory->instantiate("fuzz:soc", nullptr, params)));
        factory->dereference();
        parent.message.bind(&parent, [](void*, std::string const&, int) {});
        zg::Port::connectToWithResult(&parent, &soc->controlPort());

        slave.reset(pv::createBusSlave("fuzz:board", nullptr, 0x100000000ull, 3));
        slave->setAccess(0, ~std::uint64_t{0}, pv::ACCESSTYPE_READ_WRITE, pv::ACCESSMODE_DEVICE);
        device.read.bind(&board, [](void* self, pv::ReadTransaction access) { return see(self, access.address); });
        device.write.bind(&board, [](void* self, pv::WriteTransaction access) { return see(self, access.address); });
        device.debugRead.bind(&board, [](void* self, pv::ReadTransaction access) { return see(self, access.address); });
        device.debugWrite.bind(&board,
                               [](void* self, pv::WriteTransaction access) { return see(self, access.address); });
        zg::Port::connectToWithResult(slave->getPort("device"), &device);
        zg::Port::connectToWithResult(soc->getPort("wendra_m"), slave->getPort("wendra_s"));

        parent.configure(params);
        parent.init();
        zg::Port::connectToWithResult(&master.wendra_m, soc->getPort("wendra_s"));
        generator = master.control.createTransactionGenerator();
    }

    zg::Params const params{{"stub_i2c.size", "0x10000"}, {"stub_i2s.size", "0x10000"}};
    std::unique_ptr<Meridan_NMS::Component__Halvo_SoC> soc;
    zg::ZGControlProtocol parent;
    Board board;
    std::unique_ptr<pv::BusSlave> slave;
    Meridan_NMS::PVDevice_63 device;
    pv::BusMasterImpl master{"fuzz:master", nullptr};
    pv::TransactionGenerator* generator = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    // Kept until the process ends.
    static Rig* const rig = new Rig;
    rig->parent.reset(0);
    for (std::size_t at = 0; at + 10 <= size; at += 10) {
        std::uint8_t const flags = data[at];
        std::uint32_t const raw =
            data[at + 1] | data[at + 2] << 8 | data[at + 3] << 16 | static_cast<std::uint32_t>(data[at + 4]) << 24;
        std::uint64_t value[2] = {
            data[at + 5] | data[at + 6] << 8 | data[at + 7] << 16 | static_cast<std::uint64_t>(data[at + 8]) << 24, 0};
        bool const write = (flags & 1) != 0;
        bool const debug = (flags & 2) != 0;
        std::int32_t const log2Size = std::min((flags >> 2) & 7, 4);
        std::uint64_t const address = addressOf(flags, raw) & ~((std::uint64_t{1} << log2Size) - 1);
        rig->board = Board();
        std::uint8_t status = 0;
        if (write)
            rig->generator->write(address, log2Size, value, debug, &status);
        else
            rig->generator->read(address, log2Size, value, debug, &status);

        Board const& board = rig->board;
        if (address > 0xFFFFFFFFu && (status != 2 || board.seen))
            std::abort();
        if (board.seen && (claimed(address) || board.address != address))
            std::abort();
        if (!claimed(address) && address <= 0xFFFFFFFFu && !board.seen)
            std::abort();
        bool const answered = write ? log2Size == 2 : log2Size <= 2;
        if (inRegisterWindow(address) && answered != (status == 1))
            std::abort();
    }
    return 0;
}
