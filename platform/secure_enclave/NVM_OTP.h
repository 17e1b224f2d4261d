#ifndef PLATFORM_SECURE_ENCLAVE_NVM_OTP_H
#define PLATFORM_SECURE_ENCLAVE_NVM_OTP_H

#include "Framework/components/generated/CompositionChildren.h"
#include "Framework/components/generated/GeneratedComponent.h"
#include "Framework/components/ports/BusSlaveControl.h"
#include "Framework/components/ports/GeneratedPorts.h"
#include "Framework/components/runtime/FennickComponent.h"
#include "platform/secure_enclave/ParameterLookup.h"

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

class WendraSlaveMemoryCP;

namespace Meridan_NMS {

/// The enclave's non-volatile memory: `size` bytes (at most 4 GiB) of
/// contents behind its bus slave "bus_slave", every bus access handed to
/// read and write below. From `init` on the contents are filled with
/// alternating fill1 and fill2 words and, with use_image_file, loaded from
/// and kept in the raw image file `raw_image` (file offset k holds byte k,
/// no header), so that they survive between runs. With otp_enabled a bus
/// store that starts below otp_size only sets bits.
///
/// Every access must lie wholly inside the contents; any other aborts with
/// the warning "<name> - Address 0x<a> is outside of memory. Aborting.". A
/// store that goes through to the file writes, seeks and flushes at once; a
/// store past the end of a shorter file first writes the contents between
/// the file's end and the store, so the file never holds a gap. A failed
/// write-through warns "<name> - Failed to write nvm file '<path>'" once
/// until a write succeeds again; the contents are updated all the same.
/// Kept as saved files and firmware know them: debugger writes bypass the
/// OTP rule, debugger reads wrap at the end, a checkpoint restore leaves the
/// file alone, and the file is neither locked nor truncated.
///
/// Built on the elaborating thread; accesses and the lifecycle run on the
/// simulation thread. A store without image file allocates nothing.
class Component__NVM_OTP : public FennickComponent
{
public:
    static GeneratedTypeDescription const kType;
    /// The id of the parameter `name` (0 for an unknown name, 0xFFFFFFFF for
    /// the empty one).
    static std::uint32_t lookupParameterId(std::string const& name)
    {
        return secure_enclave::lookupParameterId(kType, name);
    }
    /// The largest size the memory takes.
    static constexpr std::uint64_t kMaxSize = 0x100000000ull;

    Component__NVM_OTP(std::string const& instancePath, zg::SimulationContext* context, zg::Params const& params);
    ~Component__NVM_OTP() override;

    // Parameters; they act at init. `size` and `otp_size` are signed.
    std::uint64_t size = 0x2000;
    bool use_image_file = true;
    std::string raw_image = "nvm_image.bin";
    bool update_raw_image = true;
    bool read_from_file = false;
    std::uint32_t fill1 = 0xDFDFDFCFu;
    std::uint32_t fill2 = 0xCFDFDFDFu;
    bool otp_enabled = false;
    std::uint64_t otp_size = 0xB0;

    Wendra_63 wendra;

    /// The device port's read and write (bus and debug accesses of the bus
    /// alike): 1 OK, 2 abort. A read of more than 8 bytes gives the first 8
    /// and zeros; a write of more than 8 stores its first 8.
    pv::Tx_Result read(pv::ReadTransaction const& access);
    pv::Tx_Result write(pv::WriteTransaction const& access);

    /// A debugger's read of `count` units of `unitSize` bytes from `address`
    /// taken modulo the size, wrapping to 0 at the end; never from the file.
    /// PermissionDenied for a memory without contents.
    vexal::VOKAReturn_t debugReadMemory(std::uint64_t address, std::uint32_t count, std::uint8_t* data,
                                        std::uint32_t unitSize);
    /// A debugger's write, without the OTP rule and through to the image
    /// file when update_raw_image is set (and the memory has one); PermissionDenied, changing nothing, for
    /// a range not wholly inside the contents.
    vexal::VOKAReturn_t debugWriteMemory(std::uint64_t address, std::uint32_t count, std::uint8_t const* data,
                                         std::uint32_t unitSize);

    /// The contents (empty before init and for an unsupported size).
    std::vector<std::uint8_t> const& contents() const { return contents_; }

    /// The debug view's one-unit accessors of "contents".
    zg::AccessFuncResult viewRead(std::uint64_t handle, std::uint64_t offset, std::uint64_t startAddr,
                                  std::uint8_t* data, std::uint32_t unitSize, bool sideEffects);
    zg::AccessFuncResult viewWrite(std::uint64_t handle, std::uint64_t offset, std::uint64_t startAddr,
                                   std::uint8_t const* data, std::uint32_t unitSize, bool sideEffects);

private:
    void configure(zg::Params const& params);
    void init();
    void terminate();

    bool sizeSupported() const;
    /// Whether [address, address + length) lies in the contents.
    bool inside(std::uint64_t address, std::uint64_t length) const;
    void fill();
    void openImage();
    void loadImage(std::uint64_t length);
    /// Stores contents [address, address + length) into the file, with the
    /// bytes between the file's end and `address` first; reports a failure.
    void writeThrough(std::uint64_t address, std::uint64_t length);
    /// Bytes of the file from `address` into `data` (up to `length`); the
    /// count it gave.
    std::uint64_t readImage(std::uint64_t address, std::uint8_t* data, std::uint64_t length);
    void reportOutside(std::uint64_t address);

    CompositionChildren children_;
    PVDevice_63 device_;
    pv::BusSlaveControl slaveControl_;
    std::vector<std::uint8_t> contents_;
    std::fstream image_;
    bool imageOpen_ = false;
    /// The file's length as this memory last wrote or measured it.
    std::uint64_t imageLength_ = 0;
    /// A failed write-through was reported; cleared by the next success.
    bool writeFailureReported_ = false;
    std::unique_ptr<WendraSlaveMemoryCP> checkpoint_;
};

/// Makes one-time programmable memories; describes the type and then its bus
/// slave under "bus_slave", whose "size" is hidden.
class NVM_OTP_ComponentFactoryClass final : public GeneratedComponentFactory<Component__NVM_OTP>
{
public:
    /// A new factory, owned by the caller (released with dereference).
    static zg::ComponentFactory* create() { return new NVM_OTP_ComponentFactoryClass; }
};

}  // namespace Meridan_NMS

#endif
