#ifndef MODELS_MHU_REGISTER_HANDLER_H
#define MODELS_MHU_REGISTER_HANDLER_H

#include "models/registers/RegisterBank.h"
#include "models/registers/RegisterBase.h"

#include <cstdint>
#include <memory>

namespace tq {
class VOKAInterface;
}

namespace MHUBase {

/// One register of a frame's map: the register, its bus-write flag and the
/// state that decides how a bus access to it is answered.
using RegisterEntry = ZimpaNS::RegisterEntry;

class RegisterHandlerBase
{
public:
    RegisterHandlerBase() = default;
    RegisterHandlerBase(RegisterHandlerBase const&) = delete;
    RegisterHandlerBase& operator=(RegisterHandlerBase const&) = delete;
    virtual ~RegisterHandlerBase();

    virtual RegisterEntry* findEntry(std::uint64_t offset) = 0;
};

/// The register map and behaviour of one frame of the message handling unit:
/// offsets (bytes within the frame, multiples of 4) to entries. Derived
/// handlers build their registers in buildRegisterMap and give themselves to
/// the registers that call back. Owns its entries and registers.
/// Simulation thread.
class register_handler : public RegisterHandlerBase
{
public:
    ~register_handler() override;

    RegisterEntry* findEntry(std::uint64_t offset) override { return bank_.find(offset); }
    virtual void buildRegisterMap() = 0;

    /// Enters the register under `offset`; an offset already taken keeps its
    /// first entry (and the result is null).
    RegisterEntry* addEntry(std::uint64_t offset, std::unique_ptr<ZimpaNS::RegisterBase> reg);
    /// Lists the registers in the view, group "Default", in offset order.
    void addDebugRegisters(tq::VOKAInterface& view);
    /// A debugger's access: 0 success, 1 failure (no register, or a
    /// write-only register read, or a read-only register written). Writes
    /// have their side effects without `inWrite`.
    std::uint32_t debugRead(std::uint64_t offset, std::uint32_t& value) { return bank_.debugRead(offset, value); }
    std::uint32_t debugWrite(std::uint64_t offset, std::uint32_t value) { return bank_.debugWrite(offset, value); }

    ZimpaNS::RegisterBank& bank() { return bank_; }

protected:
    register_handler() = default;

    /// Enters a RegisterMasked with an empty description and returns its entry.
    RegisterEntry* addMasked(std::uint64_t offset, char const* name, ZimpaNS::RegisterAccess access,
                             std::uint32_t resetValue, std::uint32_t mask);
    /// The frame-global registers both frames have alike: mhu_cfg (0xF80),
    /// written with `channels` (it reads channels AND 0xFF), the four
    /// chcomb_int_st (0xFA0 + 4j; their entries are returned in `chcomb`),
    /// and the identification registers 0xFC8 to 0xFFC from the revision and
    /// the part number.
    void addMhuCfg(std::uint32_t channels);
    void addChcombIntSt(RegisterEntry* (&chcomb)[4]);
    void addIdentification(std::uint32_t minorRevision, std::uint32_t productId);
    /// The index below `count` of the entry in `entries` that a bus write is
    /// being delivered to, or `count` when none is (a debugger's or the
    /// model's own write).
    static std::uint32_t entryInWrite(RegisterEntry* const* entries, std::uint32_t count);

private:
    ZimpaNS::RegisterBank bank_;
};

}  // namespace MHUBase

#endif
