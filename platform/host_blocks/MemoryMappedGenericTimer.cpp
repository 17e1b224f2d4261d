/*
 * Models a block of up to eight memory-mapped timer frames that share one counter, plus a control
 * frame that governs access to them. Bus accesses arrive through one slave child per view and end
 * in the read and write handlers for the control frame or a timer frame. A comparator write stores
 * the new value, lowers the frame's interrupt and asks the counter for a callback; the callback
 * compares the count with the enabled frames and raises their lines. resetState derives the
 * security masks from the parameters, so these have to be set before init.
 */
#include "platform/host_blocks/MemoryMappedGenericTimer.h"

#include "Framework/components/ParameterFilter.h"
#include "Framework/zg/objects/IndexedPortBehaviour.h"
#include "platform/host_blocks/HostBlockSupport.h"
#include "platform/host_blocks/Messages.h"

#include <cstdint>

namespace generic_timer_detail {

constexpr host_blocks::PropertyTable kProperties =
    host_blocks::makeProperties("MemoryMappedGenericTimer", "Peripheral", "Orvan Generic Timer", "unreleased");

/// What the timer shows of a frame's bus slave: "size", which the timer sets
/// itself, hidden.
class FrameSizeFilter final : public ParameterFilter
{
public:
    FrameSizeFilter()
    {
        findOrAddOverride(overrides, "size") =
            vexal::VOKAParameterInfo_t(0x9000000Fu, "size", vexal::VOKA_PARAM_INT,
                                       "Addressable range of device (0 means 2^64)", 0, INT64_MIN, INT64_MAX, 0, "0");
    }
};

ParameterFilter* makeFrameSizeFilter()
{
    return new FrameSizeFilter;
}

Meridan_NMS::ForcedParameter const kFrameSize[] = {{"size", "4096"}, {nullptr, nullptr}};

#define GENERIC_TIMER_SLAVE(name)                                                                                      \
    {                                                                                                                  \
        name, &host_blocks::makeBusSlaveFactory, &makeFrameSizeFilter, nullptr, kFrameSize                             \
    }

/// busctlbase, then busbase0 to busbase7 (full views) and busbase8 to
/// busbase15 (unprivileged views of frames 0 to 7).
Meridan_NMS::CompositionChildRow const kChildren[] = {
    GENERIC_TIMER_SLAVE("busctlbase"), GENERIC_TIMER_SLAVE("busbase0"),  GENERIC_TIMER_SLAVE("busbase1"),
    GENERIC_TIMER_SLAVE("busbase2"),   GENERIC_TIMER_SLAVE("busbase3"),  GENERIC_TIMER_SLAVE("busbase4"),
    GENERIC_TIMER_SLAVE("busbase5"),   GENERIC_TIMER_SLAVE("busbase6"),  GENERIC_TIMER_SLAVE("busbase7"),
    GENERIC_TIMER_SLAVE("busbase8"),   GENERIC_TIMER_SLAVE("busbase9"),  GENERIC_TIMER_SLAVE("busbase10"),
    GENERIC_TIMER_SLAVE("busbase11"),  GENERIC_TIMER_SLAVE("busbase12"), GENERIC_TIMER_SLAVE("busbase13"),
    GENERIC_TIMER_SLAVE("busbase14"),  GENERIC_TIMER_SLAVE("busbase15"),
};

#undef GENERIC_TIMER_SLAVE

// Seventeen rows. The constructor addresses them by index, and the device number passed to the
// frame handlers follows the same order less one, so rows cannot be reordered alone.
constexpr std::size_t kChildCount = sizeof kChildren / sizeof kChildren[0];

// Result of an access refused for its width or alignment. Accesses that are answered or ignored
// return 1 instead.
constexpr std::uint32_t kAbort = 2;

/// Identification words of the control frame (PIDR4, PIDR0 to PIDR3, CIDR0
/// to CIDR3) and of the timer frames, which differ in PIDR0 only.
constexpr std::uint32_t kControlIdentification[9] = {0x04, 0xA0, 0xB0, 0x0B, 0x00, 0x0D, 0xF0, 0x05, 0xB1};
constexpr std::uint32_t kFrameIdentification[9] = {0x04, 0xA2, 0xB0, 0x0B, 0x00, 0x0D, 0xF0, 0x05, 0xB1};

/// The identification word at `offset` (0xFD0 or 0xFE0 to 0xFFC, word
/// aligned), or false.
bool identification(std::uint32_t const (&words)[9], std::uint64_t offset, std::uint64_t& value)
{
    if (offset == 0xFD0) {
        value = words[0];
        return true;
    }
    if (offset >= 0xFE0 && offset <= 0xFFC) {
        // Entry 0 belongs to 0xFD0, so this run starts at entry 1: 0xFE0 gives words[1] and 0xFFC
        // gives words[1 + 0x1C / 4], which is words[8], the last one.
        value = words[1 + (offset - 0xFE0) / 4];
        return true;
    }
    // `value` is left untouched on a miss; readControlFrame relies on that to return its initial
    // zero.
    return false;
}

/// Names of the read-only count registers at 0x00 to 0x0C, for messages.
constexpr char const* const kCountRegisterNames[4] = {"CNTPCT_L", "CNTPCT_H", "CNTVCT_L", "CNTVCT_H"};

}  // namespace generic_timer_detail

namespace Meridan_NMS {

// The limit of 8 on num_timers matters to resetState, which spends four bits of cnttidr_ on each
// frame: the eighth frame already needs a shift of 28 in a 32-bit value.
GeneratedParameterRow const kMemoryMappedGenericTimerParameters[] = {
    {0x10000000u, "diagnostics", "Diagnostics", 0, 4, 0, "0", false,
     &generatedParameterField<&Component__MemoryMappedGenericTimer::diagnostics>},
    {0x1000006Bu, "num_timers", "Number of timer frames", 1, 8, 1, "1", false,
     &generatedParameterField<&Component__MemoryMappedGenericTimer::num_timers>},
    {0x1000006Au, "frame_security",
     "Hard-wired/configurable security for frames (N/S/X, one character per timer frame)", 0, 0, 0, "", false,
     &generatedParameterField<&Component__MemoryMappedGenericTimer::frame_security>},
    {0x10000099u, "cntel0acr_implemented", "A bit-field of 8 bits, where bit {n} enables CNTEL0ACR for timer frame {n}",
     0, 255, 0, "0", false, &generatedParameterField<&Component__MemoryMappedGenericTimer::cntel0acr_implemented>},
    {0x1000009Au, "bypass_ctlbase",
     "Bypass CNTBase Access Control. Enable if only timer frame feature is required without CNTBase access control", 0,
     1, 0, "false", false, &generatedParameterField<&Component__MemoryMappedGenericTimer::bypass_ctlbase>},
};

GeneratedTypeDescription const Component__MemoryMappedGenericTimer::kType = {
    ComponentType::MemoryMappedGenericTimer,
    "unreleased",
    "Orvan Generic Timer",
    "Peripheral",
    generic_timer_detail::kProperties.entries,
    kMemoryMappedGenericTimerParameters,
    sizeof kMemoryMappedGenericTimerParameters / sizeof kMemoryMappedGenericTimerParameters[0],
    generic_timer_detail::kChildren,
    generic_timer_detail::kChildCount,
    nullptr,
};

Component__MemoryMappedGenericTimer::Component__MemoryMappedGenericTimer(std::string const& instancePath,
                                                                         zg::SimulationContext* context,
                                                                         zg::Params const& params)
    : FennickComponent(instancePath.c_str(), context, params, kType.properties),
      children_(*this, generic_timer_detail::kChildren), traceName_(zg::instancePathBelowRoot(*this))
{
    using Self = Component__MemoryMappedGenericTimer;
    MTDomainSettings domains;
    parseMTDomains(domains);

    controlPort().configure.bindMember<&Self::configure>(this);
    controlPort().init.bindMember<&Self::init>(this);
    controlPort().reset.bindMember<&Self::reset>(this);
    children_.bindLifecycle();

    timer_reset.setValue.bindMember<&Self::onTimerReset>(this);
    cntvalueb.signalUpdate.bindMember<&Self::signalUpdate>(this);
    cntvalueb.eventUpdate.bindMember<&Self::eventUpdate>(this);
    cntvalueb.setEnabled.bindMember<&Self::setEnabled>(this);
    // Debugger accesses take the bus path, side effects included.
    controlDevice_.read.bindMember<&Self::readControlFrame>(this);
    controlDevice_.debugRead.bindMember<&Self::readControlFrame>(this);
    controlDevice_.write.bindMember<&Self::writeControlFrame>(this);
    controlDevice_.debugWrite.bindMember<&Self::writeControlFrame>(this);
    // The device number bound to each port tells the shared handlers which view was used. With
    // eight frames, number 11 is the unprivileged view of frame 3, as 11 & 7 is 3 and 11 is not
    // below 8.
    for (std::int32_t device = 0; device < 2 * kFrames; ++device) {
        PVDevice_63& port = frameDevices_[device];
        zg::bindIndexedPortBehaviour<&Self::readTimerFrame>(port.read, device, this);
        zg::bindIndexedPortBehaviour<&Self::readTimerFrame>(port.debugRead, device, this);
        zg::bindIndexedPortBehaviour<&Self::writeTimerFrame>(port.write, device, this);
        zg::bindIndexedPortBehaviour<&Self::writeTimerFrame>(port.debugWrite, device, this);
    }

    publishPorts(*this, {{"wendra_ctlbase_s", &wendra_ctlbase_s}});
    for (int n = 0; n < kFrames; ++n)
        publishPorts(*this, {{"wendra_el0base_s", &wendra_el0base_s[n], n}});
    for (int n = 0; n < kFrames; ++n)
        publishPorts(*this, {{"wendra_base_s", &wendra_base_s[n], n}});
    for (int n = 0; n < kFrames; ++n)
        publishPorts(*this, {{"cntpsirq", &cntpsirq[n], n}});
    publishPorts(*this, {{"timer_reset", &timer_reset}, {"cntvalueb", &cntvalueb}});

    // Child 0 serves the control frame, child 1 + n frame n's full view,
    // child 9 + n its unprivileged view.
    host_blocks::connectFrameSlave(children_, 0, wendra_ctlbase_s, controlDevice_);
    for (int n = 0; n < kFrames; ++n) {
        host_blocks::connectFrameSlave(children_, 1 + n, wendra_base_s[n], frameDevices_[n]);
        host_blocks::connectFrameSlave(children_, 1 + kFrames + n, wendra_el0base_s[n], frameDevices_[kFrames + n]);
    }
    bindGeneratedBehaviours(this);
}

Component__MemoryMappedGenericTimer::~Component__MemoryMappedGenericTimer() = default;

void Component__MemoryMappedGenericTimer::configure(zg::Params const& params)
{
    children_.configure(params);
    configureGeneratedView(this, kType);
}

void Component__MemoryMappedGenericTimer::init()
{
    children_.init();
    // With the levels already false, resetState sends no Clear on the interrupt outputs during
    // init; on a later reset it does so for lines that are high.
    for (Frame& frame : frames_)
        frame.level = false;
    if (!frame_security.empty() && frame_security.size() != static_cast<std::size_t>(num_timers))
        printMessage(kSeverityFatal, host_blocks::msg::kFrameSecurityLength, traceName_.c_str(), num_timers);
    resetState();
}

void Component__MemoryMappedGenericTimer::reset(int level)
{
    children_.reset(level);
    resetState();
}

// Acts on Set only and leaves the children alone, unlike reset, which resets them first.
void Component__MemoryMappedGenericTimer::onTimerReset(zg::Signal::State state)
{
    if (state == zg::Signal::Set)
        resetState();
}

// Returns the registers to zero and rebuilds the security masks from frame_security. forcedBits_
// holds the CNTNSAR bits that stay one whatever is written, writableMask_ those software may
// change. For three timers and "NSX", forcedBits_ is 1, writableMask_ is 4 and cntnsar_ starts at
// 1; a Secure write of 7 then stores (7 & 4) | 1, which is 5.
void Component__MemoryMappedGenericTimer::resetState()
{
    cntfrq_ = 0;
    cnttidr_ = 0;
    for (int n = 0; n < kFrames; ++n) {
        // Marks one bit per implemented frame at the bottom of its four-bit field; three timers
        // give 0x111.
        if (n < num_timers)
            cnttidr_ |= 1u << (4 * n);
        cntacr_[n] = 0;
        cntel0acr_[n] = 0;
        // The line has to drop before the frame is overwritten, because the assignment below
        // discards the level that records it as high.
        if (frames_[n].level)
            host_blocks::drive(cntpsirq[n], zg::Signal::Clear);
        frames_[n] = Frame();
    }
    std::uint32_t const implemented = (1u << num_timers) - 1;
    if (frame_security.empty()) {
        forcedBits_ = 0;
        writableMask_ = implemented;
    } else {
        forcedBits_ = 0;
        writableMask_ = 0;
        // A text shorter than num_timers is read only as far as it goes.
        for (std::size_t n = 0; n < frame_security.size() && n < static_cast<std::size_t>(num_timers); ++n) {
            char const c = frame_security[n];
            if (c == 'N')
                forcedBits_ |= 1u << n;
            else if (c == 'X')
                writableMask_ |= 1u << n;
            else if (c != 'S')
                printMessage(kSeverityFatal, host_blocks::msg::kFrameSecurityCharacter, traceName_.c_str(), c,
                             frame_security.c_str());
        }
    }
    // Only the 'N' frames start open to Non-secure accesses; 'X' frames start closed until Secure
    // software sets their bit, and 'S' frames stay closed.
    cntnsar_ = forcedBits_;
}

// Width and alignment are checked first, so a malformed access aborts whatever register it names.
// The word is then picked by its aligned offset, and answerLowBits cuts it to the access width.
// Registers hidden from Non-secure software read as zero without an abort or message.
pv::Tx_Result Component__MemoryMappedGenericTimer::readControlFrame(pv::ReadTransaction access)
{
    namespace msg = host_blocks::msg;
    using namespace generic_timer_detail;
    std::uint64_t const offset = access.address;
    bool const secure = !host_blocks::isNonSecure(access);
    if (diagnostics > 3)
        host_blocks::trace(msg::kCtlReadTrace, traceName_.c_str(), host_blocks::accessBytes(access.widthLog2),
                           secure ? msg::kSecure : msg::kNonSecure, static_cast<unsigned long long>(offset));
    if (access.widthLog2 > 3 || host_blocks::misaligned(offset, access.widthLog2)) {
        if (diagnostics != 0)
            host_blocks::trace("%s", msg::kGeneratingAbort);
        return pv::Tx_Result(kAbort);
    }
    std::uint64_t const word = offset & ~std::uint64_t{3};
    std::uint64_t value = 0;
    if (word == 0x000) {
        value = secure ? cntfrq_ : 0;
    } else if (word == 0x004) {
        value = secure ? cntnsar_ : 0;
    } else if (word == 0x008) {
        value = cnttidr_;
    } else if (word >= 0x040 && word <= 0x05C) {
        auto const n = static_cast<int>((word - 0x040) / 4);
        if (n < num_timers && (secure || ((cntnsar_ >> n) & 1u) != 0))
            value = cntacr_[n];
    } else {
        identification(kControlIdentification, word, value);
    }
    return host_blocks::answerLowBits(access, value);
}

// Unlike reads, writes must be exactly four bytes. Refused and unknown writes complete with 1 and
// change nothing; only a bad width or alignment aborts.
pv::Tx_Result Component__MemoryMappedGenericTimer::writeControlFrame(pv::WriteTransaction access)
{
    namespace msg = host_blocks::msg;
    using namespace generic_timer_detail;
    std::uint64_t const offset = access.address;
    bool const secure = !host_blocks::isNonSecure(access);
    auto const data = static_cast<std::uint32_t>(host_blocks::writtenData(access));
    if (diagnostics > 3)
        host_blocks::trace(msg::kCtlWriteTrace, traceName_.c_str(), host_blocks::accessBytes(access.widthLog2),
                           secure ? msg::kSecure : msg::kNonSecure, data, static_cast<unsigned long long>(offset));
    if (access.widthLog2 != 2 || host_blocks::misaligned(offset, 2)) {
        if (diagnostics > 3)
            host_blocks::trace("%s", msg::kGeneratingAbort);
        return pv::Tx_Result(kAbort);
    }
    char const* const name = traceName_.c_str();
    if (offset >= 0x040 && offset <= 0x05C) {
        auto const n = static_cast<int>((offset - 0x040) / 4);
        // Non-secure software may change only what it may see.
        if (n < num_timers && (secure || ((cntnsar_ >> n) & 1u) != 0))
            cntacr_[n] = data & 0x3F;
    } else if (offset == 0x000) {
        if (secure)
            cntfrq_ = data;
        else
            printMessage(kSeverityWarning, msg::kCntfrqNonSecure, name);
    } else if (offset == 0x004) {
        if (secure)
            cntnsar_ = (data & writableMask_) | forcedBits_;
        else
            printMessage(kSeverityWarning, msg::kCntnsarNonSecure, name);
    } else if (offset == 0x008) {
        printMessage(kSeverityWarning, msg::kCnttidrReadOnly, name);
    }
    return pv::Tx_Result(1);
}

// Filters accesses made through the unprivileged view, using the CNTEL0ACR value of frame `n`.
// Bits 0 and 1 open the two counts, bit 9 the registers at 0x20 to 0x2C and bit 8 those at 0x30 to
// 0x3C. With the value 0x200, a read of 0x28 passes while a read of 0x00 is denied. This comes on
// top of `granted`, which still applies afterwards.
bool Component__MemoryMappedGenericTimer::isFrameAccessAllowed(std::uint64_t offset, int n, bool read) const
{
    std::uint32_t const control = cntel0acr_[n];
    auto const bit = [control](unsigned k) { return ((control >> k) & 1u) != 0; };
    switch (offset & 0xFF) {
    case 0x00:
    case 0x04:
        return bit(0);
    case 0x08:
    case 0x0C:
        return bit(1);
    case 0x10:
        return read && (bit(0) || bit(1));
    case 0x14:
        return false;
    case 0x20:
    case 0x24:
    case 0x28:
    case 0x2C:
        return bit(9);
    case 0x30:
    case 0x34:
    case 0x38:
    case 0x3C:
        return bit(8);
    default:
        return true;
    }
}

// Tests one permission bit of the frame's CNTACR, which the control frame writes. The handlers use
// bits 0 and 1 for the counts, 2 for the frequency and 5 for the timer registers. With
// bypass_ctlbase everything is granted, so the zero that resetState leaves in CNTACR blocks
// nothing here.
bool Component__MemoryMappedGenericTimer::granted(int n, unsigned bit) const
{
    return bypass_ctlbase || ((cntacr_[n] >> bit) & 1u) != 0;
}

// Serves both views of a frame. The checks run in a fixed order: security, then width and
// alignment, then the unprivileged filter, then the per-register grant. Security comes first, so a
// Non-secure read of a closed frame returns zero even when it is misaligned, where an open frame
// would abort.
pv::Tx_Result Component__MemoryMappedGenericTimer::readTimerFrame(std::int32_t device, pv::ReadTransaction access)
{
    namespace msg = host_blocks::msg;
    using namespace generic_timer_detail;
    int const n = device & (kFrames - 1);
    bool const unprivileged = device >= kFrames;
    std::uint64_t const offset = access.address;
    char const* const name = traceName_.c_str();
    if (diagnostics > 3)
        host_blocks::trace(msg::kFrameReadTrace, name, n, host_blocks::accessBytes(access.widthLog2),
                           static_cast<unsigned long long>(offset));
    if (!bypass_ctlbase && ((cntnsar_ >> n) & 1u) == 0 && host_blocks::isNonSecure(access))
        return host_blocks::answerLowBits(access, 0);
    if (access.widthLog2 > 3 || host_blocks::misaligned(offset, access.widthLog2)) {
        if (diagnostics > 3)
            host_blocks::trace("%s", msg::kGeneratingAbort);
        return pv::Tx_Result(kAbort);
    }
    if (unprivileged && !isFrameAccessAllowed(offset, n, true))
        return host_blocks::answerLowBits(access, 0);

    Frame& frame = frames_[n];
    std::uint64_t const word = offset & ~std::uint64_t{3};
    std::uint64_t value = 0;
    // Cases hand over full 64-bit values where they exist, and answerLowBits trims them. An 8-byte
    // read at 0x000 gets the whole count and a 4-byte read the low half; the shifted cases serve
    // the upper halves, which an 8-byte access cannot address because 0x004 is not a multiple of
    // 8.
    switch (word) {
    case 0x000:
    case 0x008:
        if (granted(n, word == 0x000 ? 0 : 1))
            value = cntvalueb.getCounterValue();
        break;
    case 0x004:
    case 0x00C:
        if (granted(n, word == 0x004 ? 0 : 1))
            value = cntvalueb.getCounterValue() >> 32;
        break;
    case 0x010:
        if (granted(n, 2))
            value = cntfrq_;
        break;
    case 0x014:
        if (((cntel0acr_implemented >> n) & 1u) != 0)
            value = cntel0acr_[n];
        break;
    case 0x020:
        if (granted(n, 5))
            value = frame.compare;
        break;
    case 0x024:
        if (granted(n, 5))
            value = frame.compare >> 32;
        break;
    case 0x028:
        if (granted(n, 5)) {
            // The timer value is the distance to the comparator, computed at each read as a signed
            // 32-bit number, so it turns negative once the count has passed. With compare 0x100
            // and count 0x180 the difference is -0x80, read as 0xFFFFFF80.
            frame.timerValue =
                static_cast<std::int32_t>(static_cast<std::uint32_t>(frame.compare - cntvalueb.getCounterValue()));
            value = static_cast<std::uint64_t>(static_cast<std::int64_t>(frame.timerValue));
        }
        break;
    case 0x02C:
        if (granted(n, 5))
            value = (frame.enable ? 1u : 0u) | (frame.imask ? 2u : 0u) | (frame.status ? 4u : 0u);
        else if (diagnostics >= 1)
            host_blocks::trace(msg::kCntpctlReadBlocked, name, n, n);
        break;
    case 0x030:
    case 0x034:
    case 0x03C:
        break;
    case 0x040:
        if (granted(n, 5))
            value = frame.autoIncrement;
        break;
    case 0x044:
        if (granted(n, 5))
            value = frame.autoIncrement >> 32;
        break;
    case 0x048:
        if (granted(n, 5))
            value = frame.reload;
        break;
    case 0x04C:
        value = frame.autoIncrementEnable ? 1 : 0;
        break;
    case 0x050:
        value = 1;
        break;
    default:
        if (!identification(kFrameIdentification, word, value) && diagnostics >= 1)
            printMessage(kSeverityWarning, msg::kFrameInvalidRead, name, n, static_cast<unsigned long long>(offset));
        break;
    }
    return host_blocks::answerLowBits(access, value);
}

// A write refused by security or by the unprivileged filter completes with 1 and has no effect, so
// software sees no error. Register offsets are matched exactly: only aligned 4-byte and 8-byte
// writes get this far, so the masking done in readTimerFrame is not needed.
pv::Tx_Result Component__MemoryMappedGenericTimer::writeTimerFrame(std::int32_t device, pv::WriteTransaction access)
{
    namespace msg = host_blocks::msg;
    using namespace generic_timer_detail;
    int const n = device & (kFrames - 1);
    bool const unprivileged = device >= kFrames;
    std::uint64_t const offset = access.address;
    std::uint64_t const data = host_blocks::writtenData(access);
    auto const low = static_cast<std::uint32_t>(data);
    char const* const name = traceName_.c_str();
    auto const at = static_cast<unsigned long long>(offset);
    if (diagnostics > 3)
        host_blocks::trace(msg::kFrameWriteTrace, name, n, host_blocks::accessBytes(access.widthLog2),
                           static_cast<unsigned long long>(data), at);
    if (!bypass_ctlbase && ((cntnsar_ >> n) & 1u) == 0 && host_blocks::isNonSecure(access))
        return pv::Tx_Result(1);
    if ((access.widthLog2 != 2 && access.widthLog2 != 3) || host_blocks::misaligned(offset, access.widthLog2)) {
        if (diagnostics > 3)
            host_blocks::trace("%s", msg::kGeneratingAbort);
        return pv::Tx_Result(kAbort);
    }
    if (unprivileged && !isFrameAccessAllowed(offset, n, false))
        return pv::Tx_Result(1);

    Frame& frame = frames_[n];
    bool const timerRegisters = granted(n, 5);
    switch (offset) {
    case 0x000:
    case 0x004:
    case 0x008:
    case 0x00C:
        printMessage(kSeverityWarning, msg::kFrameReadOnly, name, n, at, kCountRegisterNames[offset / 4]);
        break;
    case 0x010:
        if (((cntacr_[n] >> 2) & 1u) == 0)
            printMessage(kSeverityWarning, msg::kFrameReadOnly, name, n, at, "CNTFRQ");
        break;
    case 0x014:
        // Keeps bits 0, 1, 8 and 9, the ones isFrameAccessAllowed tests.
        if (((cntel0acr_implemented >> n) & 1u) != 0)
            cntel0acr_[n] = low & 0x303;
        break;
    case 0x020:
        if (timerRegisters) {
            // An 8-byte write replaces the comparator at once. A 4-byte write keeps the other
            // half: 0x100000010 with 0x20 written low becomes 0x100000020. Software that writes
            // the halves separately therefore arms the counter for an intermediate value in
            // between.
            if (access.widthLog2 == 3)
                frame.compare = data;
            else
                frame.compare = (frame.compare & 0xFFFFFFFF00000000ull) | low;
            updateCompareValue(frame.compare, n);
        }
        break;
    case 0x024:
        if (timerRegisters) {
            frame.compare = (frame.compare & 0xFFFFFFFFull) | (static_cast<std::uint64_t>(low) << 32);
            updateCompareValue(frame.compare, n);
        }
        break;
    case 0x028:
        if (timerRegisters) {
            // Sign extension lets software place the comparator in the past: at count 1000,
            // writing 0xFFFFFFF0 adds -16 and gives 984.
            auto const delta = static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int32_t>(low)));
            frame.compare = cntvalueb.getCounterValue() + delta;
            updateCompareValue(frame.compare, n);
        }
        break;
    case 0x02C:
        if (timerRegisters)
            writeControl(n, low);
        else if (diagnostics >= 1)
            host_blocks::trace(msg::kCntpctlWriteBlocked, name, n, n);
        break;
    case 0x040:
    case 0x044:
        printMessage(kSeverityWarning, msg::kFrameReadOnly, name, n, at, "");
        break;
    case 0x048:
        if (timerRegisters)
            frame.reload = low;
        break;
    case 0x04C:
        if (timerRegisters)
            writeAutoIncrementControl(n, low);
        break;
    default:
        printMessage(kSeverityWarning, msg::kFrameInvalidWrite, name, n, at);
        break;
    }
    return pv::Tx_Result(1);
}

// Records the level even when `drive` finds no listener, so later tests of `level` follow what the
// timer decided and not what was heard.
void Component__MemoryMappedGenericTimer::setLevel(int n, bool level)
{
    frames_[n].level = level;
    host_blocks::drive(cntpsirq[n], level ? zg::Signal::Set : zg::Signal::Clear);
}

// Takes the enable and mask bits from a write; `status` is not writable here and is cleared by
// updateCompareValue or a reset. An expiry latched under the mask therefore surfaces when the mask
// is lifted: after writing 3 the timer expires and sets only `status`, and writing 1 then raises
// the line at once.
void Component__MemoryMappedGenericTimer::writeControl(int n, std::uint32_t data)
{
    namespace msg = host_blocks::msg;
    Frame& frame = frames_[n];
    char const* const name = traceName_.c_str();
    frame.imask = (data & 2u) != 0;
    frame.enable = (data & 1u) != 0;
    if (diagnostics >= 1)
        host_blocks::trace(msg::kTimerState, name, n, frame.enable ? msg::kEnabled : msg::kDisabled,
                           frame.imask ? msg::kMasked : msg::kUnmasked);
    if ((!frame.enable || frame.imask) && frame.level) {
        setLevel(n, false);
        if (diagnostics >= 1)
            host_blocks::trace(msg::kIrqCleared, name, n);
    }
    // No comparison here: a comparator already passed fires at the next
    // callback only.
    if (frame.enable && !frame.imask && !frame.level && frame.status) {
        setLevel(n, true);
        if (diagnostics >= 1)
            host_blocks::trace(msg::kIrqUncovered, name, n);
    }
}

// Writing bit 1 as zero lowers a line that is high while auto-increment was already on, and bit 0
// sets auto-increment for what follows. On an enabled frame, writing 1 does both: the line drops,
// and at count 5000 with a reload of 1000 the next target becomes 6000.
void Component__MemoryMappedGenericTimer::writeAutoIncrementControl(int n, std::uint32_t data)
{
    Frame& frame = frames_[n];
    // Tests the old autoIncrementEnable, so it must run before the assignment below.
    if ((data & 2u) == 0 && frame.level && frame.autoIncrementEnable) {
        setLevel(n, false);
        if (diagnostics >= 1)
            host_blocks::trace(host_blocks::msg::kAutoIncrementIrqCleared, traceName_.c_str(), n);
    }
    frame.autoIncrementEnable = (data & 1u) != 0;
    if (frame.autoIncrementEnable && frame.enable) {
        frame.autoIncrement = cntvalueb.getCounterValue() + frame.reload;
        updateCompareValue(frame.autoIncrement, n);
    }
}

// Re-arms frame `n` for `value`: the previous expiry is forgotten, the line drops, and the counter
// is asked to call back. Callers store the new target in the frame first, because signalUpdate may
// run inside the request and checkTimerFiring takes its target from the frame, not from `value`.
void Component__MemoryMappedGenericTimer::updateCompareValue(std::uint64_t value, int n)
{
    namespace msg = host_blocks::msg;
    Frame& frame = frames_[n];
    if (diagnostics >= 1)
        host_blocks::trace(msg::kCompareUpdated, traceName_.c_str(), n, static_cast<unsigned long long>(value));
    // Must precede the request: a callback made inside it may set `status` and the line again, and
    // clearing them afterwards would lose that expiry.
    frame.status = false;
    if (frame.level) {
        setLevel(n, false);
        if (diagnostics >= 1)
            host_blocks::trace("%s", msg::kIrqClearedSuffix);
    } else if (diagnostics >= 1) {
        host_blocks::trace("%s", msg::kLineEnd);
    }
    // The counter may call back inside the request.
    cntvalueb.requestSignalUpdate(value);
}

// The counter's callback carries no frame number, so checkTimerFiring goes through the implemented
// frames.
void Component__MemoryMappedGenericTimer::signalUpdate()
{
    if (diagnostics > 1)
        host_blocks::trace(host_blocks::msg::kSignalUpdate, traceName_.c_str());
    checkTimerFiring();
}

// Fires each enabled frame whose target has been reached, equality included: with target 1000
// nothing happens at count 999 and the frame fires at 1000. The count is read once, so the frames
// are judged against the same moment. A frame whose interrupt output is joined to nothing is
// passed over and does not get its status set.
void Component__MemoryMappedGenericTimer::checkTimerFiring()
{
    namespace msg = host_blocks::msg;
    char const* const name = traceName_.c_str();
    std::uint64_t const count = cntvalueb.getCounterValue();
    if (diagnostics > 1)
        host_blocks::trace(msg::kCounterValue, static_cast<unsigned long long>(count));
    for (int n = 0; n < num_timers && n < kFrames; ++n) {
        Frame& frame = frames_[n];
        if (!frame.enable)
            continue;
        std::uint64_t const comparator = frame.comparator();
        if (diagnostics > 2)
            host_blocks::trace(msg::kCompareValue, n, static_cast<unsigned long long>(comparator));
        if (count < comparator || frame.level || !host_blocks::connected(cntpsirq[n]))
            continue;
        if (diagnostics >= 1)
            host_blocks::trace(msg::kTimerFiring, name, n);
        // Latched even when masked: writeControl looks at `status` to raise the line when the mask
        // is lifted, and permitted reads of 0x02C show it as the value 4.
        frame.status = true;
        if (!frame.imask) {
            setLevel(n, true);
            if (diagnostics > 3)
                host_blocks::trace(msg::kInterruptFired, name, n);
        } else if (diagnostics > 3) {
            host_blocks::trace(msg::kInterruptMasked, name, n);
        }
    }
}

// Only traces the counter's notification; no frame state changes here, and the same holds for
// eventUpdate.
void Component__MemoryMappedGenericTimer::setEnabled(bool enabled)
{
    if (diagnostics > 3)
        host_blocks::trace(host_blocks::msg::kSetEnabled, traceName_.c_str(), enabled ? 1 : 0);
}

void Component__MemoryMappedGenericTimer::eventUpdate()
{
    if (diagnostics > 1)
        host_blocks::trace(host_blocks::msg::kEventUpdate, traceName_.c_str());
}

}  // namespace Meridan_NMS
