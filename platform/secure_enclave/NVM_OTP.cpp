/*
 * Models a byte memory whose contents can be loaded from an image file and written back to it. Bus
 * accesses go through the child slave to read and write, while a debugger reaches the same
 * contents_ through the view functions. init allocates the bytes, hands them to the slave, fills
 * them with a pattern and only then opens the image. Stores change contents_ first and copy from
 * there to the file, so the memory is the source for the image. terminate closes the file and
 * withdraws the checkpoint before the children end.
 */
#include "platform/secure_enclave/NVM_OTP.h"

#include "Framework/components/generated/GeneratedViews.h"
#include "Framework/components/generated/ViewCallables.h"
#include "Framework/pv/memory/AccessModes.h"
#include "Framework/pv/memory/WendraSlaveMemoryCP.h"
#include "Framework/scheduler/components/ClockDividerRateFilter.h"
#include "platform/host_blocks/HostBlockSupport.h"
#include "platform/secure_enclave/EnclaveFilters.h"
#include "platform/secure_enclave/Messages.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace nvm_otp_detail {

constexpr host_blocks::PropertyTable kProperties =
    host_blocks::makeProperties("NVM_OTP", "Peripheral", "Non-Volatile Memory - One-Time Programmable device", "0.0.0");

// The whole signed 64-bit range, so these bounds exclude no value; size and otp_size are checked
// in init instead.
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr char const kCheckpointInterface[] = "CheckpointInterface0";
/// Bytes an access moves at most; wider ones move these and zeros.
constexpr std::uint64_t kMaxAccessBytes = 8;
/// The bus slave's page.
constexpr std::uint64_t kSlavePageSize = 0x1000;

/// The bus slave spans the memory; an unsupported size gives it the whole
/// address space (0), so that every access reaches the memory and aborts.
void slaveSize(FennickComponent const& composition, zg::Params& child)
{
    // The cast holds because this function is used only in kChildren, which belongs to this
    // component.
    auto const& nvm = static_cast<Meridan_NMS::Component__NVM_OTP const&>(composition);
    auto const size = static_cast<std::int64_t>(nvm.size);
    std::uint64_t const span =
        size < 0 || static_cast<std::uint64_t>(size) > Meridan_NMS::Component__NVM_OTP::kMaxSize ? 0 : nvm.size;
    zg::Params::Entry(child, "size").setUint64(span);
}

Meridan_NMS::CompositionChildRow const kChildren[] = {
    {"bus_slave", &host_blocks::makeBusSlaveFactory,
     &Meridan_NMS::makeParameterFilter<Meridan_NMS::ParameterFilter_bus_slave_of_WendraSlave_to_NVM_OTP>, nullptr,
     nullptr, &slaveSize},
};

/// "size" as the component reads it (default 0x2000), before its children
/// are made.
std::uint64_t ownSize(zg::Params const& params)
{
    // An absent or empty value gives the same default as the parameter table below; the two must
    // stay equal.
    if (zg::Params::getStringOrEmpty(params, "size").empty())
        return 0x2000;
    return zg::Params::ConstEntry(params, "size").getUint64OrZero();
}

pv::Tx_Result read(void* nvm, pv::ReadTransaction access)
{
    // The pointer is the component that the constructor bound together with this function.
    return static_cast<Meridan_NMS::Component__NVM_OTP*>(nvm)->read(access);
}
pv::Tx_Result write(void* nvm, pv::WriteTransaction access)
{
    return static_cast<Meridan_NMS::Component__NVM_OTP*>(nvm)->write(access);
}

/// Bytes an access of 2^widthLog2 bytes covers (saturated for absurd widths).
std::uint64_t accessLength(std::uint32_t widthLog2)
{
    // A width of 2 gives 4 bytes. Shifting a 64-bit value by 64 or more is undefined, so large
    // widths give the maximum instead, which inside() then refuses as longer than the memory.
    return widthLog2 < 63 ? std::uint64_t{1} << widthLog2 : std::numeric_limits<std::uint64_t>::max();
}

}  // namespace nvm_otp_detail

namespace Meridan_NMS {

GeneratedParameterRow const kNVMOTPParameters[] = {
    {0x1000000Fu, "size", "Memory Size", nvm_otp_detail::kMin, nvm_otp_detail::kMax, 0x2000, "0x2000", false,
     &generatedParameterField<&Component__NVM_OTP::size>},
    {0x100000B9u, "use_image_file", "Use image file to load at init time", nvm_otp_detail::kMin, nvm_otp_detail::kMax,
     1, "true", false, &generatedParameterField<&Component__NVM_OTP::use_image_file>},
    {0x100000BAu, "raw_image", "Raw image file to load at init time", nvm_otp_detail::kMin, nvm_otp_detail::kMax, 0,
     "nvm_image.bin", false, &generatedParameterField<&Component__NVM_OTP::raw_image>},
    {0x100000BBu, "update_raw_image", "Allow updating raw image", nvm_otp_detail::kMin, nvm_otp_detail::kMax, 1, "true",
     false, &generatedParameterField<&Component__NVM_OTP::update_raw_image>},
    {0x100000BCu, "read_from_file", "Read from file (true) or from memory (false). Default: false ",
     nvm_otp_detail::kMin, nvm_otp_detail::kMax, 0, "false", false,
     &generatedParameterField<&Component__NVM_OTP::read_from_file>},
    {0x10000012u, "fill1",
     "Fill pattern 1, initialise memory at start of simulation with alternating fill1, fill2 pattern",
     nvm_otp_detail::kMin, nvm_otp_detail::kMax, 0xDFDFDFCFll, "0xdfdfdfcf", false,
     &generatedParameterField<&Component__NVM_OTP::fill1>},
    {0x10000013u, "fill2",
     "Fill pattern 2, initialise memory at start of simulation with alternating fill1, fill2 pattern",
     nvm_otp_detail::kMin, nvm_otp_detail::kMax, 0xCFDFDFDFll, "0xcfdfdfdf", false,
     &generatedParameterField<&Component__NVM_OTP::fill2>},
    {0x100000B8u, "otp_enabled", "Enable One-Time Programmable. Default: false", nvm_otp_detail::kMin,
     nvm_otp_detail::kMax, 0, "false", false, &generatedParameterField<&Component__NVM_OTP::otp_enabled>},
    {0x100000BDu, "otp_size", "OTP size. OTP Address space starts from 0x0 - otp_size. Default is 0xB0",
     nvm_otp_detail::kMin, nvm_otp_detail::kMax, 0xB0, "0xB0", false,
     &generatedParameterField<&Component__NVM_OTP::otp_size>},
};

GeneratedTypeDescription const Component__NVM_OTP::kType = {
    ComponentType::NVM_OTP,
    "0.0.0",
    "Non-Volatile Memory - One-Time Programmable device",
    "Peripheral",
    nvm_otp_detail::kProperties.entries,
    kNVMOTPParameters,
    sizeof kNVMOTPParameters / sizeof kNVMOTPParameters[0],
    nvm_otp_detail::kChildren,
    1,
    nullptr,
};

// size is set in the initialiser list because slaveSize reads it from this object while children_
// makes the bus slave; in the constructor's body it would come too late.
Component__NVM_OTP::Component__NVM_OTP(std::string const& instancePath, zg::SimulationContext* context,
                                       zg::Params const& params)
    : FennickComponent(instancePath.c_str(), context, params, kType.properties), size(nvm_otp_detail::ownSize(params)),
      children_(*this, nvm_otp_detail::kChildren)
{
    MTDomainSettings domains;
    parseMTDomains(domains);

    controlPort().configure.bindMember<&Component__NVM_OTP::configure>(this);
    controlPort().init.bindMember<&Component__NVM_OTP::init>(this);
    controlPort().terminate.bindMember<&Component__NVM_OTP::terminate>(this);
    children_.bindLifecycle();
    // Debug accesses over the bus use the same two functions as normal ones, so they too follow
    // the one-time rule and reach the image file. The debug view takes another path, through
    // debugReadMemory and debugWriteMemory.
    device_.read.bind(this, &nvm_otp_detail::read);
    device_.debugRead.bind(this, &nvm_otp_detail::read);
    device_.write.bind(this, &nvm_otp_detail::write);
    device_.debugWrite.bind(this, &nvm_otp_detail::write);
    publishPorts(*this, {{"wendra", &wendra}});
    // Index 0 is the only row of kChildren. The slave sits between the two connections: the outer
    // port feeds its wendra_s, and its device port calls back into device_.
    zg::ComponentBase* slave = children_.child(0);
    zg::Port::connectToWithResult(&wendra, slave->getPort("wendra_s"));
    zg::Port::connectToWithResult(slave->getPort("device"), &device_);
    bindGeneratedBehaviours(this);
}

Component__NVM_OTP::~Component__NVM_OTP() = default;

// Size 0 is supported: it gives an empty memory in which each bus access is reported as outside.
bool Component__NVM_OTP::sizeSupported() const
{
    return static_cast<std::int64_t>(size) >= 0 && size <= kMaxSize;
}

bool Component__NVM_OTP::inside(std::uint64_t address, std::uint64_t length) const
{
    std::uint64_t const end = contents_.size();
    // Compares with the room left instead of adding, so a huge address or length cannot wrap
    // round. With 0x2000 bytes, 4 bytes at 0x1FFC fit exactly, while at 0x1FFD only 3 are left and
    // the access is refused. A length of 0 at the very end is inside.
    return address <= end && length <= end - address;
}

void Component__NVM_OTP::configure(zg::Params const& params)
{
    children_.configure(params);
    // contents_ is still empty at this point, so the view's extent comes from the parameter, or is
    // 0 for an unsupported size. The view has to exist before init, which registers the checkpoint
    // interface on it.
    createDebugView(this, kComponentTypes[static_cast<std::size_t>(kType.type)].make, nullptr,
                    bindMemoryAccess<&Component__NVM_OTP::viewRead, &Component__NVM_OTP::viewWrite>(
                        this, sizeSupported() ? size : 0));
}

void Component__NVM_OTP::init()
{
    namespace msg = secure_enclave::msg;
    children_.init();
    // Has to come before the slaveControl_ calls below, which go through this connection.
    zg::Port::connectToWithResult(&slaveControl_, children_.child(0)->getPort("control"));
    std::string const name = getHierarchicalName();
    bool sized = sizeSupported();
    if (sized) {
        try {
            contents_.assign(size, 0);
        } catch (std::bad_alloc const&) {
            // A failed allocation is treated like an unsupported size: one fatal message, and no
            // fill or image.
            sized = false;
        }
    }
    if (!sized) {
        printMessage(kSeverityFatal, msg::kSizeNotSupported, name.c_str(), static_cast<long long>(size));
    } else {
        if (size != 0) {
            // Device mode sends bus accesses to device_, so that the range check, the one-time
            // rule and the image file apply to them.
            slaveControl_.setAccess(0, size, pv::ACCESSTYPE_READ_WRITE, pv::ACCESSMODE_DEVICE);
            // The slave gets the address of contents_ itself, not of a second buffer, so nothing
            // may resize contents_ while the slave uses it.
            slaveControl_.provideReadWriteStorage(0, contents_.size(), contents_.data());
            // The slave lists for its checkpoint only the pages it has made;
            // making them all now saves and restores the whole contents, the
            // bytes that only a debugger or the image file wrote included.
            for (std::uint64_t page = 0; page < size; page += nvm_otp_detail::kSlavePageSize)
                slaveControl_.getWriteStorage(page, nullptr);
        }
        // Must run before openImage: a new image file receives this pattern, and an image shorter
        // than the memory leaves the pattern in the bytes after its end.
        fill();
        // Compared as signed numbers, so a negative otp_size passes here; write() then treats it
        // as no one-time area.
        if (static_cast<std::int64_t>(otp_size) > static_cast<std::int64_t>(size))
            printMessage(kSeverityFatal, msg::kOtpSizeTooLarge, name.c_str(), static_cast<unsigned long long>(otp_size),
                         static_cast<unsigned long long>(size));
        if (use_image_file)
            openImage();
    }
    zg::VOKABase* view = getDebugView();
    checkpoint_ = std::make_unique<WendraSlaveMemoryCP>(view, slaveControl_, contents_.size());
    if (view != nullptr)
        view->registerInterface(nvm_otp_detail::kCheckpointInterface, 0, checkpoint_.get());
}

// Stores each word with its low byte first. The default fill1 0xDFDFDFCF becomes CF DF DF DF at
// addresses 0 to 3, and the default fill2 0xCFDFDFDF becomes DF DF DF CF at 4 to 7. Bytes after
// the last whole word keep the 0 given by init.
void Component__NVM_OTP::fill()
{
    std::size_t const words = contents_.size() / 4;
    for (std::size_t w = 0; w < words; ++w) {
        std::uint32_t const value = w % 2 == 0 ? fill1 : fill2;
        for (unsigned b = 0; b < 4; ++b)
            contents_[4 * w + b] = static_cast<std::uint8_t>(value >> (8 * b));
    }
}

// Opens the file twice. Append mode creates a missing file without emptying an existing one, but
// it sends each write to the end of the file. The second open, for reading and writing, allows
// stores in place and needs the file to exist already.
void Component__NVM_OTP::openImage()
{
    namespace msg = secure_enclave::msg;
    std::string const name = getHierarchicalName();
    // Unbuffered: every store reaches the file with its own write, and a
    // failed one leaves nothing behind in a buffer.
    image_.rdbuf()->pubsetbuf(nullptr, 0);
    image_.open(raw_image, std::ios::in | std::ios::app | std::ios::binary);
    if (!image_.is_open()) {
        printMessage(kSeverityFatal, msg::kOpenCreateFailed, name.c_str(), raw_image.c_str());
    } else {
        image_.seekg(0, std::ios::end);
        std::streamoff const end = image_.tellg();
        image_.seekg(0, std::ios::beg);
        std::uint64_t const length = end > 0 ? static_cast<std::uint64_t>(end) : 0;
        if (length != 0) {
            loadImage(length);
        } else {
            // An empty or newly made file gets the whole memory as its first contents, so later
            // runs load what this one started with.
            image_.write(reinterpret_cast<char const*>(contents_.data()),
                         static_cast<std::streamsize>(contents_.size()));
            image_.flush();
            if (!image_.good())
                printMessage(kSeverityWarning, msg::kWriteFailed, name.c_str(), raw_image.c_str());
        }
        image_.flush();
        image_.close();
    }
    image_.clear();
    // Set again before the second open, since a file buffer may ignore the request once its file
    // is open.
    image_.rdbuf()->pubsetbuf(nullptr, 0);
    image_.open(raw_image, std::ios::in | std::ios::out | std::ios::binary);
    // Later file accesses depend on this flag: while it is false, reads use memory alone and
    // stores only warn.
    imageOpen_ = image_.is_open();
    if (!imageOpen_) {
        printMessage(kSeverityFatal, msg::kReopenFailed, name.c_str(), raw_image.c_str());
        return;
    }
    image_.seekg(0, std::ios::end);
    std::streamoff const end = image_.tellg();
    // Measured again because the first pass may have written the file. writeThrough relies on this
    // length to find where the stored bytes end.
    imageLength_ = end > 0 ? static_cast<std::uint64_t>(end) : 0;
    image_.seekg(0, std::ios::beg);
    image_.seekp(0, std::ios::beg);
}

void Component__NVM_OTP::loadImage(std::uint64_t length)
{
    namespace msg = secure_enclave::msg;
    std::string const name = getHierarchicalName();
    // Asks for the full memory size whatever the file's length; bytes of a longer file beyond it
    // are ignored.
    image_.read(reinterpret_cast<char*>(contents_.data()), static_cast<std::streamsize>(contents_.size()));
    // Only bad() means a read error here: a short file sets the end and fail flags too, and that
    // case gets its own warning below.
    if (image_.bad())
        printMessage(kSeverityFatal, msg::kReadFailed, name.c_str(), raw_image.c_str());
    else if (length < contents_.size())
        printMessage(kSeverityWarning, msg::kImageSmaller, name.c_str(), raw_image.c_str());
    else if (length > contents_.size())
        printMessage(kSeverityWarning, msg::kImageLarger, name.c_str(), raw_image.c_str());
    // Drops the end and fail flags of a short read, which would make later operations on the
    // stream fail.
    image_.clear();
}

void Component__NVM_OTP::terminate()
{
    if (image_.is_open()) {
        image_.flush();
        image_.close();
    }
    imageOpen_ = false;
    // The view was given a plain pointer to the checkpoint, so the interface has to be withdrawn
    // before the checkpoint is destroyed.
    if (checkpoint_ != nullptr && getDebugView() != nullptr)
        getDebugView()->unregisterInterface(nvm_otp_detail::kCheckpointInterface);
    checkpoint_.reset();
    children_.terminate();
}

void Component__NVM_OTP::reportOutside(std::uint64_t address)
{
    printMessage(kSeverityWarning, secure_enclave::msg::kOutsideMemory, getHierarchicalName().c_str(),
                 static_cast<unsigned long long>(address));
}

// Returns the number of bytes read. Bytes past the file's end are left as they were in the
// caller's buffer.
std::uint64_t Component__NVM_OTP::readImage(std::uint64_t address, std::uint8_t* data, std::uint64_t length)
{
    // A fail flag left by an earlier operation would make the seek and the read do nothing.
    image_.clear();
    image_.seekg(static_cast<std::streamoff>(address), std::ios::beg);
    image_.read(reinterpret_cast<char*>(data), static_cast<std::streamsize>(length));
    std::streamsize const got = image_.gcount();
    image_.clear();
    return got > 0 ? static_cast<std::uint64_t>(got) : 0;
}

// Writes from contents_, so the caller must have stored the new bytes there and checked the range
// first.
void Component__NVM_OTP::writeThrough(std::uint64_t address, std::uint64_t length)
{
    if (!imageOpen_) {
        // One warning per run of failures: the flag is reset only by a store that reaches the
        // file.
        if (!writeFailureReported_)
            printMessage(kSeverityWarning, secure_enclave::msg::kWriteFailed, getHierarchicalName().c_str(),
                         raw_image.c_str());
        writeFailureReported_ = true;
        return;
    }
    // A store past the file's end brings the bytes before it along, so the
    // file never holds a gap that a later run would load as data.
    std::uint64_t const from = std::min(address, imageLength_);
    // With a file of 0x100 bytes, a store of 4 bytes at 0x108 starts at 0x100 and ends at 0x10C,
    // so 12 bytes are written.
    std::uint64_t const end = address + length;
    image_.clear();
    image_.seekp(static_cast<std::streamoff>(from), std::ios::beg);
    image_.write(reinterpret_cast<char const*>(contents_.data() + from), static_cast<std::streamsize>(end - from));
    image_.flush();
    if (image_.good()) {
        // A store inside the file must not shorten the recorded length, hence the larger of the
        // two.
        imageLength_ = std::max(imageLength_, end);
        writeFailureReported_ = false;
        return;
    }
    image_.clear();
    // What reached the file is unknown: measure it again.
    image_.seekg(0, std::ios::end);
    std::streamoff const measured = image_.tellg();
    image_.clear();
    // Never above the old length: whatever part of the failed store arrived counts as unwritten,
    // and a later store beyond that point writes those bytes again from contents_.
    imageLength_ = measured > 0 ? std::min(static_cast<std::uint64_t>(measured), imageLength_) : 0;
    if (!writeFailureReported_)
        printMessage(kSeverityWarning, secure_enclave::msg::kWriteFailed, getHierarchicalName().c_str(),
                     raw_image.c_str());
    writeFailureReported_ = true;
}

pv::Tx_Result Component__NVM_OTP::read(pv::ReadTransaction const& access)
{
    std::uint64_t const length = nvm_otp_detail::accessLength(access.widthLog2);
    if (!inside(access.address, length)) {
        reportOutside(access.address);
        return pv::Tx_Result(2);
    }
    std::uint64_t const moved = std::min(length, nvm_otp_detail::kMaxAccessBytes);
    std::uint8_t bytes[nvm_otp_detail::kMaxAccessBytes];
    // Memory is copied first even when the file is to be read: readImage then overwrites only the
    // bytes that the file holds.
    std::memcpy(bytes, contents_.data() + access.address, moved);
    if (use_image_file && read_from_file && imageOpen_)
        readImage(access.address, bytes, moved);
    // Without a buffer the access is still checked and answered, but no data is handed over.
    if (access.data != nullptr) {
        std::memcpy(access.data, bytes, moved);
        // A 16-byte read gets 8 bytes of memory followed by 8 zeros.
        if (length > moved)
            std::memset(access.data + moved, 0, length - moved);
    }
    return pv::Tx_Result(1);
}

pv::Tx_Result Component__NVM_OTP::write(pv::WriteTransaction const& access)
{
    std::uint64_t const length = nvm_otp_detail::accessLength(access.widthLog2);
    if (!inside(access.address, length)) {
        reportOutside(access.address);
        return pv::Tx_Result(2);
    }
    std::uint64_t const moved = std::min(length, nvm_otp_detail::kMaxAccessBytes);
    std::uint8_t* const target = contents_.data() + access.address;
    // The signed test comes first because a negative otp_size, compared as unsigned, would be huge
    // and make the whole memory one-time.
    bool const oneTime = otp_enabled && static_cast<std::int64_t>(otp_size) > 0 && access.address < otp_size;
    if (access.data != nullptr) {
        for (std::uint64_t i = 0; i < moved; ++i)
            target[i] = oneTime ? static_cast<std::uint8_t>(target[i] | access.data[i]) : access.data[i];
    }
    // Has to follow the loop, since the file receives the merged bytes from contents_ and not the
    // data of the access.
    if (use_image_file && update_raw_image)
        writeThrough(access.address, moved);
    return pv::Tx_Result(1);
}

vexal::VOKAReturn_t Component__NVM_OTP::debugReadMemory(std::uint64_t address, std::uint32_t count, std::uint8_t* data,
                                                        std::uint32_t unitSize)
{
    std::uint32_t const length = count * unitSize;
    if (length == 0)
        return vexal::VOKA_STATUS_OK;
    std::uint64_t const end = contents_.size();
    // Keeps the remainder below from dividing by zero when the memory is empty.
    if (end == 0)
        return vexal::VOKA_STATUS_PermissionDenied;
    // Addresses wrap at the end of the memory. With 0x2000 bytes, reading 8 at 0x1FFC takes 4 from
    // there and 4 from address 0, and a read longer than the memory goes round again.
    std::uint64_t at = address % end;
    for (std::uint32_t done = 0; done < length;) {
        std::uint64_t const piece = std::min<std::uint64_t>(end - at, length - done);
        std::memcpy(data + done, contents_.data() + at, piece);
        done += static_cast<std::uint32_t>(piece);
        at = 0;
    }
    return vexal::VOKA_STATUS_OK;
}

vexal::VOKAReturn_t Component__NVM_OTP::debugWriteMemory(std::uint64_t address, std::uint32_t count,
                                                         std::uint8_t const* data, std::uint32_t unitSize)
{
    std::uint32_t const length = count * unitSize;
    // Unlike a debug read, a write does not wrap: one that runs past the end is refused whole,
    // before any byte changes.
    if (!inside(address, length))
        return vexal::VOKA_STATUS_PermissionDenied;
    if (length == 0)
        return vexal::VOKA_STATUS_OK;
    // Replaces the bytes outright, in the one-time area too, so a debugger can clear bits that a
    // bus write cannot.
    std::memcpy(contents_.data() + address, data, length);
    if (update_raw_image && use_image_file)
        writeThrough(address, length);
    return vexal::VOKA_STATUS_OK;
}

zg::AccessFuncResult Component__NVM_OTP::viewRead(std::uint64_t /*handle*/, std::uint64_t offset,
                                                  std::uint64_t /*startAddr*/, std::uint8_t* data,
                                                  std::uint32_t unitSize, bool /*sideEffects*/)
{
    // The view's offset is the memory address, and one unit is read per call. Since the read
    // wraps, only an empty memory refuses it.
    return static_cast<zg::AccessFuncResult>(debugReadMemory(offset, 1, data, unitSize));
}

zg::AccessFuncResult Component__NVM_OTP::viewWrite(std::uint64_t /*handle*/, std::uint64_t offset,
                                                   std::uint64_t /*startAddr*/, std::uint8_t const* data,
                                                   std::uint32_t unitSize, bool /*sideEffects*/)
{
    // Passes on the refusal of a unit that does not fit in the memory, and reaches the image file
    // under the same two parameters as a bus write.
    return static_cast<zg::AccessFuncResult>(debugWriteMemory(offset, 1, data, unitSize));
}

}  // namespace Meridan_NMS
