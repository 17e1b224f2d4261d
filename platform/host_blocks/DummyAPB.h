#ifndef PLATFORM_HOST_BLOCKS_DUMMYAPB_H
#define PLATFORM_HOST_BLOCKS_DUMMYAPB_H

#include "Framework/components/generated/CompositionChildren.h"
#include "Framework/components/generated/GeneratedComponent.h"
#include "Framework/components/generated/RegisterDevice.h"
#include "Framework/components/ports/GeneratedPorts.h"
#include "Framework/components/runtime/FennickComponent.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Meridan_NMS {

/// One word of a generic-address list: an address `a` matches when
/// a & mask == offset; `value` is the word (written values included for the
/// writable list).
struct DummyAPBWord
{
    std::uint32_t mask;
    std::uint32_t offset;
    std::uint32_t value;
};

/// Parses a generic-address list: fields cut at every single space, each
/// "offset:value" in hexadecimal (an optional "0x" accepted, digits after a
/// non-hexadecimal character ignored, values kept to 32 bits), the mask
/// having four bits per offset character ("0x" counted), all 32 from eight
/// characters on. Appends the words in text order to `out` and the fields
/// without a colon (an empty one included) to `refused`.
void parseGenericAddresses(std::string const& text, std::vector<DummyAPBWord>& out, std::vector<std::string>& refused);

/// A placeholder bus slave: answers accesses in a window where the platform
/// has no device. It impersonates a peripheral's twelve identification
/// bytes at the top of a 4 KiB or 64 KiB frame, returns fixed words and
/// keeps writable words at chosen offsets, and warns about every other
/// access (once per direction with warn_once); in fail mode it aborts every
/// access with a warning naming the missing device. Reads of up to 32 bits
/// and 32-bit writes, aligned to their size; any other access aborts
/// silently. The configuration is read at init, whose errors are fatal
/// messages. Built on the elaborating thread, driven on the simulation
/// thread.
class Component__DummyAPB : public FennickComponent
{
public:
    static GeneratedTypeDescription const kType;

    Component__DummyAPB(std::string const& instancePath, zg::SimulationContext* context, zg::Params const& params);
    ~Component__DummyAPB() override;

    // Parameters.
    bool fail = false;
    std::string failmsg;
    std::string periphid_24;
    std::int32_t periph_framesize = -1;
    std::string periphid_generic;
    std::string ram_generic;
    bool warn_once = true;

    Wendra_63 wendra_s;

    /// Builds the identification bytes and the word lists from the
    /// parameters and re-enables both warnings (init runs it).
    void checkConfiguration();
    /// The word at a multiple-of-4 address.
    std::uint32_t readDefinedInterface(std::uint32_t address);
    void writeDefinedInterface(std::uint32_t address, std::uint32_t data);

private:
    friend class RegisterDevice;
    pv::Tx_Result readAccess(std::uint64_t offset, std::uint32_t widthLog2, std::uint64_t& value, bool debug);
    pv::Tx_Result writeAccess(std::uint64_t offset, std::uint32_t value, pv::WriteTransaction const& access,
                              bool debug);

    void configure(zg::Params const& params);
    void init();
    void parseList(std::string const& text, std::vector<DummyAPBWord>& list);
    char const* failText() const;

    CompositionChildren children_;
    RegisterDevice device_;
    std::uint32_t diagnostics_ = 0;

    std::uint8_t idBytes_[12] = {};
    bool idActive_ = false;
    std::uint32_t idMask_ = 0xFFF;
    std::uint32_t idBase_ = 0xFD0;
    bool genericIdActive_ = false;
    bool genericRamActive_ = false;
    std::vector<DummyAPBWord> genericId_;
    std::vector<DummyAPBWord> genericRam_;
    bool writeWarned_ = false;
    bool readWarned_ = false;
};

/// Makes placeholder bus slaves; describes the type and then its bus slave
/// under "wendraslave".
class DummyAPB_ComponentFactoryClass final : public GeneratedComponentFactory<Component__DummyAPB>
{
public:
    /// A new factory, owned by the caller (released with dereference).
    static zg::ComponentFactory* create() { return new DummyAPB_ComponentFactoryClass; }
};

}  // namespace Meridan_NMS

#endif
