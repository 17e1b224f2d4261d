// The transaction side of a firewall component: the remap decision per page,
// region containment, master permission entry matching, the per-access check,
// fault and monitor records, and the three intermediaries.

#include "Framework/pv/core/ChannelHandler.h"
#include "Framework/pv/core/Request.h"
#include "Framework/pv/mapper/RemapRequest.h"
#include "models/firewall/FirewallBits.h"
#include "models/firewall/FirewallComponent.h"

namespace FirewallComponent_ns {

namespace firewall_checks_detail {

using pv::TransactionAttributes;

// Remapping is decided per 4 KiB page; this mask covers the offset within one.
constexpr std::uint64_t kPageMask = 0xFFF;

/// A refused access: every beat ends with abort, as a slave answers.
pv::Tx_Result refuse(pv::Request& record)
{
    record.completeAllBeats(2);
    return pv::Tx_Result(2);
}

/// The bytes an access moves; at least 1, so that its range has a last byte.
std::uint64_t accessBytes(pv::Request const& record)
{
    // The cast makes the product 64 bits wide. A result of 0 is raised to 1 because checkAccess()
    // computes address + bytes - 1, which would otherwise lie below the first byte.
    std::uint64_t const bytes = static_cast<std::uint64_t>(record.beatSize()) * record.beats;
    return bytes != 0 ? bytes : 1;
}

}  // namespace firewall_checks_detail

using namespace firewall_checks_detail;

// The last byte a region covers. A limit written by software or set by the
// default regions is the start of the region's last MINSZ block; a region
// from the file, or one sized by its exponent, ends one byte before its upper
// bound (which wraps, so a region reaching the top of the address space ends
// at its last byte). A region whose upper bound equals its base covers
// MINSZ + 1 bytes from it.
std::uint64_t FirewallComponent::lastByte(Region const& region) const
{
    std::uint64_t const minimum = config_.minimumRegionSize();
    bool const sized = config_.PE_LVL == 2 && !(config_.RSE_LVL != 0 && region.mulnpo2);
    // With MNRS 3 the block is 256 bytes, so a limit of 0x1F00 gives a last byte of 0x1FFF.
    if (!sized && !region.limitFromFile)
        return region.limit + minimum - 1;
    // A base of 0xFFFFFFFFFFFF0000 with size 0x10000 wraps to 0 here, and the subtraction at the
    // end turns that into 0xFFFFFFFFFFFFFFFF.
    std::uint64_t const upper = sized ? region.base + region.size : region.limit;
    if (upper == region.base)
        return region.base + minimum;
    return upper - 1;
}

// Testing the two ends is enough because a region is one unbroken range; `first` must not be above
// `last`. A disabled region contains nothing.
bool FirewallComponent::contains(Region const& region, std::uint64_t first, std::uint64_t last) const
{
    return region.enabled && first >= region.base && last <= lastByte(region);
}

// The permission bits form two groups of six. Bits 6 and up need security support, the upper three
// of each six need PRIV_SPT, and every third bit needs INST_SPT. Bit 11 needs all three: 11 % 6 is
// 5 and 11 % 3 is 2.
bool FirewallComponent::supported(std::uint32_t typeBit) const
{
    if (typeBit >= 6 && config_.securitySupported == 0)
        return false;
    if (typeBit % 6 >= 3 && config_.PRIV_SPT == 0)
        return false;
    if (typeBit % 3 == 2 && config_.INST_SPT == 0)
        return false;
    return true;
}

// Returns 0, 1 or 2, where 2 means "more than one". Exactly one match grants access, so callers
// must not treat the result as a plain yes or no.
std::uint32_t FirewallComponent::matchingEntries(Region const& region, AccessDescriptor const& access) const
{
    std::uint32_t const bit = access.typeBit();
    if (!supported(bit))
        return 0;
    std::uint32_t matches = 0;
    // NUM_MPE is one less than the number of entries in use: 0 still tests entry 0, and 3 tests
    // all four.
    for (std::uint32_t n = 0; n <= config_.NUM_MPE && n < 4; ++n) {
        MasterPermissionEntry const& entry = region.mpe[n];
        if (!entry.enabled || (entry.permissions & (1u << bit)) == 0)
            continue;
        // Permission bit 0x1000 lets an entry match whatever the master ID is.
        if (entry.masterId != access.masterId && (entry.permissions & 0x1000) == 0)
            continue;
        if (++matches == 2)
            break;
    }
    return matches;
}

// A write is kind 1 even when the fetch flag is set. Without INST_SPT a fetch is described as an
// ordinary read, so it is matched against the read permissions.
AccessDescriptor FirewallComponent::describe(TransactionAttributes const& block, bool isRead) const
{
    std::uint32_t const attributes = block.attributes;
    AccessDescriptor access;
    if (!isRead)
        access.kind = 1;
    else if ((attributes & TransactionAttributes::kInstructionFetch) != 0 && config_.INST_SPT != 0)
        access.kind = 2;
    access.privileged = (attributes & TransactionAttributes::kPrivileged) != 0;
    access.secure = (attributes & TransactionAttributes::kNonSecure) == 0;
    access.masterId = block.masterId16();
    return access;
}

unsigned FirewallComponent::remap(pv::RemapRequest& request)
{
    // Joining the group comes before any return, so that refusals and bypass decisions are
    // invalidated as well as granted ones.
    request.addDecisionGroup(group_);
    if (!peActive()) {
        // Neither address nor attributes matter here; every register write
        // that changes what does invalidates the group.
        request.sameForEveryAccess = 1;
        if (!bypassActive_)
            return kNoOutput;
        // Going through the intermediary brings each access to handle(), which is where a failed
        // result downstream is recorded for the monitor.
        if (meActive())
            request.intermediary = &allowed_;
        return 0;
    }
    std::uint64_t const page = request.address & ~kPageMask;
    std::uint64_t const pageLast = page | kPageMask;
    Region const* found = nullptr;
    for (std::uint32_t i = 1; i < kRegionCount; ++i) {
        Region const& region = regions_[i];
        // The region must hold the whole page, since one answer serves all of it. For address
        // 0x12345 that is 0x12000 to 0x12FFF.
        if (!contains(region, page, pageLast))
            continue;
        // With two regions over the page, the outcome depends on the entries of both, so
        // checkAccess() decides for each access. The page is not translated in this case.
        if (found != nullptr) {
            request.intermediary = &perAccess_;
            return 0;
        }
        found = &region;
    }
    if (found == nullptr)
        return kNoOutput;
    AccessDescriptor const access = describe(request.attributes, request.isRead != 0);
    // Two matching entries are refused just like none.
    if (matchingEntries(*found, access) != 1)
        return kNoOutput;
    // The entries were matched above on the incoming attributes; translating earlier could let a
    // region's own mapping influence its permission check.
    if (!bypassActive_)
        translate(*found, request);
    if (meActive())
        request.intermediary = &allowed_;
    return 0;
}

void FirewallComponent::translate(Region const& region, pv::RemapRequest& request) const
{
    FirewallComponentConfig const& c = config_;
    if (region.mulnpo2)
        return;
    std::uint32_t const s = region.sizeExponent;
    std::uint32_t const p = c.PROT_SIZE;
    // Bits from the region's size exponent up to PROT_SIZE come from the translation address, the
    // rest from the page. With s = 16, p = 32 and translation address 0x80000000, page 0x12345000
    // becomes 0x80005000.
    if (region.translationEnable && c.TE_LVL == 2 && s < p) {
        std::uint64_t const replaced = lowBits(p) & ~lowBits(s);
        std::uint64_t const page = request.address & ~kPageMask;
        request.pageBase = ((region.translationAddress & replaced) | (page & ~replaced)) & ~kPageMask;
    }
    // From here on only attributes change, which needs a nonzero TE_LVL and a live attribute block
    // to write to.
    if (c.TE_LVL == 0 || request.liveAttributes == nullptr)
        return;
    std::uint32_t& attributes = request.liveAttributes->attributes;
    if (c.SH_SPT != 0) {
        // Mapping 1 keeps the incoming shareability; the others replace it through this table, so
        // mapping 2 stores 1 << 8 and mapping 3 stores 3 << 8.
        static constexpr std::uint32_t kDomain[4] = {0, 0, 1, 3};
        if (region.shareabilityMapping != 1)
            attributes =
                (attributes & ~TransactionAttributes::kShareability) | (kDomain[region.shareabilityMapping & 3] << 8);
    }
    if (c.securitySupported != 0 && region.securityMapping == 3 && c.SE_LVL == 1)
        attributes |= TransactionAttributes::kNonSecure;
    // For the instruction and privilege mappings, 2 clears the flag, 3 sets it and other values
    // pass it through.
    if (c.INST_SPT != 0) {
        if (region.instructionMapping == 2)
            attributes &= ~TransactionAttributes::kInstructionFetch;
        else if (region.instructionMapping == 3)
            attributes |= TransactionAttributes::kInstructionFetch;
    }
    if (c.PRIV_SPT != 0) {
        if (region.privilegeMapping == 2)
            attributes &= ~TransactionAttributes::kPrivileged;
        else if (region.privilegeMapping == 3)
            attributes |= TransactionAttributes::kPrivileged;
    }
}

// Grants an access when exactly one entry matches across all regions that contain it. While
// protection is active, each refusal raises one region error in the bank of the access; while it
// is inactive, the bypass state is the answer and nothing is raised.
bool FirewallComponent::checkAccess(std::uint64_t address, std::uint64_t bytes, AccessDescriptor const& access)
{
    if (!peActive())
        return bypassActive_;
    Bank const bank = access.secure ? SecureBank : NonSecureBank;
    std::uint64_t const last = address + bytes - 1;
    std::uint32_t candidates = 0;
    for (std::uint32_t i = 1; i < kRegionCount; ++i) {
        Region const& region = regions_[i];
        if (!contains(region, address, last))
            continue;
        std::uint32_t const matches = matchingEntries(region, access);
        // Two matches inside one region settle the refusal, whatever later regions would add.
        if (matches >= 2) {
            interrupts_->regionError(config_.fcNumber, bank);
            return false;
        }
        // Adds 0 or 1 here. Two regions with one match each give 2, which fails the test below.
        candidates += matches;
    }
    if (candidates == 1)
        return true;
    // Region 0 is a fallback, consulted only when no other region matched, at PE_LVL 2 with
    // NUM_RGN 0.
    if (candidates == 0 && config_.PE_LVL == 2 && config_.NUM_RGN == 0 && contains(regions_[0], address, last) &&
        matchingEntries(regions_[0], access) == 1)
        return true;
    interrupts_->regionError(config_.fcNumber, bank);
    return false;
}

void FirewallComponent::appendFault(AccessDescriptor const& access, bool instruction, std::uint64_t address,
                                    std::uint32_t code)
{
    if (code > 1)
        return;
    Bank const bank = bankOf(access.secure);
    // Both banks share one limit. When it is reached the new record is dropped, the older ones
    // stay, and the overflow is reported in the bank of the new access.
    if (faults_[SecureBank].size() + faults_[NonSecureBank].size() >= kRecordLimit) {
        interrupts_->recordOverflow(config_.fcNumber, bank);
        return;
    }
    FaultRecord record;
    record.code = code;
    record.access = access;
    record.instruction = instruction;
    record.address = address;
    faults_[bank].push_back(record);
}

void FirewallComponent::appendMonitor(AccessDescriptor const& access, bool instruction, std::uint64_t address)
{
    if (!meActive())
        return;
    Bank const bank = bankOf(access.secure);
    if (monitors_[SecureBank].size() + monitors_[NonSecureBank].size() >= kRecordLimit) {
        interrupts_->recordOverflow(config_.fcNumber, bank);
        return;
    }
    MonitorRecord record;
    record.masterId = access.masterId;
    // Properties the configuration does not support are recorded as false, and the address is kept
    // only at ME_LVL 2.
    record.secure = config_.SE_LVL != 0 && access.secure;
    record.privileged = config_.PRIV_SPT != 0 && access.privileged;
    record.kind = access.kind;
    record.instruction = instruction;
    record.address = config_.ME_LVL == 2 ? address : 0;
    monitors_[bank].push_back(record);
}

pv::Tx_Result FirewallComponent::handle(IntermediaryPolicy policy, std::uint64_t address, pv::Request& record,
                                        pv::RemapContextTransactionGenerator& onward, bool isRead)
{
    TransactionAttributes const& attributes = onward.attributes;
    AccessDescriptor const access = describe(attributes, isRead);
    bool const instruction = (attributes.attributes & TransactionAttributes::kInstructionFetch) != 0;
    // The check runs only under the PerAccess policy, so an Abort refusal leaves a fault record
    // but raises no region error from here.
    bool const refused = policy == IntermediaryPolicy::Abort || (policy == IntermediaryPolicy::PerAccess &&
                                                                 !checkAccess(address, accessBytes(record), access));
    if (refused) {
        appendFault(access, instruction, address, 0);
        return refuse(record);
    }
    pv::Tx_Result const result = onward.forward(address, record, 0);
    // Only accesses that were let through and then failed downstream reach the monitor; refused
    // ones have returned above with a fault record.
    if (!result.isOK())
        appendMonitor(access, instruction, address);
    return result;
}

pv::Tx_Result FirewallIntermediary::read(std::uint64_t address, pv::Request& record,
                                         pv::RemapContextTransactionGenerator& onward)
{
    return owner_->handle(policy_, address, record, onward, true);
}

pv::Tx_Result FirewallIntermediary::write(std::uint64_t address, pv::Request& record,
                                          pv::RemapContextTransactionGenerator& onward)
{
    return owner_->handle(policy_, address, record, onward, false);
}

}  // namespace FirewallComponent_ns
