/*
 * Answers the register reads and writes of one firewall component's window and keeps the region,
 * protection, bypass, monitor and record state those registers show. setUp must run first, since
 * it stores the interrupt state and lockdown pointers that later accesses dereference. An access
 * gets its bank from its security and SE_LVL, then goes by offset to the region, record or control
 * registers; region registers act on the region that bank last selected through RWE_CTRL. Writes
 * first pass a lockdown gate, and changes to region or protection settings end in invalidate so
 * that cached remap decisions are taken again. Refusals are reported through error, while some
 * writes are just ignored and return false.
 */
#include "models/firewall/FirewallComponent.h"

#include "models/firewall/FirewallBits.h"

namespace FirewallComponent_ns {

// The intermediaries are declared before config_ and regions_, so they are constructed while those
// members do not exist yet; their constructors may keep the reference but must not use the
// component through it.
FirewallComponent::FirewallComponent() : perAccess_(*this), abort_(*this), allowed_(*this) {}

FirewallComponent::~FirewallComponent() = default;

// Everything below reads config_, so the copy comes first. The interrupt state is given the
// address of that copy, not of the caller's object, so this component has to outlive its use
// there.
void FirewallComponent::setUp(FirewallComponentConfig const& config, InterruptState& interrupts,
                              LockdownControl& lockdown)
{
    config_ = config;
    // Windows lie back to back by component number: number 2 starts at 0x20000.
    windowBase_ = static_cast<std::uint32_t>(config_.fcNumber) * kWindowSize;
    interrupts_ = &interrupts;
    lockdown_ = &lockdown;
    interrupts.setConfig(config_.fcNumber, &config_);

    for (Region& region : regions_)
        region = Region();
    // NUM_RGN is the highest region index, not a count, hence the + 1. A shorter region list ends
    // the loop early and leaves the remaining regions blank.
    std::size_t const designed = config_.regions.empty() ? 0 : config_.NUM_RGN + 1;
    for (std::size_t i = 0; i < designed && i < config_.regions.size(); ++i) {
        RegionParser_ns::Region const& given = config_.regions[i];
        Region& region = regions_[i];
        region.base = given.base_address;
        region.sizeExponent = given.size;
        region.mulnpo2 = given.MULnPO2;
        region.size = powerOfTwo(given.size);
        // The limit here is the first address after the region: base 0x4000 with size exponent 12
        // gives 0x5000. The default regions and the limit registers instead work in whole
        // granules, and limitFromFile tells the two origins apart until a register write replaces
        // the limit.
        region.limit = region.base + region.size;
        region.limitFromFile = true;
    }
    // Runs after the loop because it overwrites the low regions, whatever the configuration gave
    // for them.
    setDefaultRegions();

    peEnable_ = false;
    bypassOff_ = false;
    // Same result as the PE_CTRL write computes while bypassOff_ is false.
    bypassActive_ = config_.BYPASS_IF_ST;
    selected_[SecureBank] = 0;
    selected_[NonSecureBank] = 0;
    std::uint32_t const mxrs = config_.MXRS;
    // Writable address bits, from the smallest region size up to bit MXRS. With MXRS 32 and MNRS 7
    // the low mask is bits 31 to 12, 0xFFFFF000, and the high base mask is bit 0 alone. Below MXRS
    // 32 the high base mask is 0.
    baseMask_ = bitRange(mxrs < 31 ? mxrs : 31, config_.MNRS + 5);
    highBaseMask_ = mxrs >= 32 ? bitRange(mxrs - 32, 0) : 0;
    highTranslationMask_ = mxrs >= 32 ? bitRange(mxrs - 32, 0) : 0xFFFFFFFF;
    // The upper bit is included, so an MST_ID_WIDTH of 7 keeps eight bits, 0xFF.
    masterIdMask_ = bitRange(config_.MST_ID_WIDTH, 0);
    p0_ = 1;
    p1_ = 0;
    p2_ = 0;
    p4_ = 0;
    meEnable_ = false;
    for (Bank bank : {SecureBank, NonSecureBank}) {
        faults_[bank].clear();
        monitors_[bank].clear();
    }
}

// Builds the regions that exist without any configuration entry. Each call of set starts from a
// blank Region, so nothing from an earlier entry survives in it.
void FirewallComponent::setDefaultRegions()
{
    bool const sec = config_.securitySupported != 0;
    bool const priv = config_.PRIV_SPT != 0;
    // Each value sets two neighbouring access type bits, numbered as FE_TP decodes them: 0x600 is
    // types 9 and 10 (secure and privileged), 0xC0 types 6 and 7 (secure), 0x18 types 3 and 4
    // (privileged), 0x3 types 0 and 1. The third type of each group of three stays denied.
    std::uint32_t const permissions = sec && priv ? 0x600 : sec ? 0xC0 : priv ? 0x18 : 0x3;
    std::uint64_t const minimum = config_.minimumRegionSize();
    auto const set = [this](std::uint32_t index, bool enabled, bool mulnpo2, std::uint64_t base, std::uint64_t limit,
                            std::uint32_t mpe0Permissions) {
        Region& region = regions_[index];
        region = Region();
        region.enabled = enabled;
        region.mulnpo2 = mulnpo2;
        region.base = base;
        region.limit = limit;
        region.translationAddress = limit;
        region.sizeExponent = static_cast<std::uint8_t>(config_.MXRS);
        region.size = powerOfTwo(config_.MXRS);
        region.shareabilityMapping = 1;
        region.mpe[0].enabled = enabled;
        region.mpe[0].permissions = mpe0Permissions;
    };
    // A PE.2 component with region 0 alone gets it enabled, from address 0 with size 2^MXRS. For
    // component 0 the next call on region 0 replaces this.
    if (config_.PE_LVL == 2 && config_.NUM_RGN == 0)
        set(0, true, false, 0, 0, permissions);
    // The remaining defaults describe the register windows and belong to component 0. Regions 0
    // and 1 span its own window; their limit is the start of the last granule, 0xF000 for a
    // minimum size of 0x1000.
    if (config_.fcNumber != 0)
        return;
    set(0, true, true, 0, 0x10000 - minimum, permissions);
    set(1, false, true, 0, 0x10000 - minimum, 0);
    if (config_.NUM_FC == 0)
        return;
    // Start of the last granule in the window of component NUM_FC: with NUM_FC 3 and a minimum of
    // 0x1000 this is 0x3F000. Regions 2 and 3 thus span the windows of all components but 0, and
    // start disabled with no permissions.
    std::uint64_t const last = (static_cast<std::uint64_t>(config_.NUM_FC) + 1) * 0x10000 - minimum;
    set(2, false, true, 0x10000, last, 0);
    if (config_.SE_LVL == 2)
        set(3, false, true, 0x10000, last, 0);
}

// Reports only; it does not end the access, so each caller picks its own return value afterwards.
void FirewallComponent::error(Bank bank)
{
    interrupts_->accessError(config_.fcNumber, bank);
}

// At SE_LVL 0 everything passes, and a secure access passes at each level. A non-secure access
// fails at level 1, and at level 2 passes for non-secure regions.
bool FirewallComponent::accessCheck(Region const& region, bool secure) const
{
    // An effectively secure access that is secure is one with its own
    // security secure.
    return config_.SE_LVL == 0 || secure || (config_.SE_LVL == 2 && region.secure == secure);
}

// --- reads -------------------------------------------------------------------

std::uint32_t FirewallComponent::read(std::uint32_t offset, bool secure)
{
    Bank const bank = bankOf(secure);
    bool const effectivelySecure = bank == SecureBank;
    if (offset >= RGN_SCTRL0 && offset < RGN_SCTRL0 + 32) {
        // Tests the access's own security rather than the bank, because below SE_LVL 2 a
        // non-secure access also lands in the secure bank.
        if (!secure) {
            error(bank);
            return 0;
        }
        // One bit per region, 32 per word: offset 0x024 is word 1 and shows regions 32 to 63.
        return securityBits((offset - RGN_SCTRL0) / 4);
    }
    if (offset >= RGN_SST0 && offset < RGN_SST0 + 32)
        return securityBits((offset - RGN_SST0) / 4);
    if (offset >= RGN_CTRL0 && offset < RGN_MID0 + 32)
        return readRegion(offset, secure, bank);
    if ((offset >= FE_TAL && offset <= FE_CTRL) || (offset >= EDR_TAL && offset <= EDR_CTRL))
        return readRecords(offset, bank);
    FirewallComponentConfig const& c = config_;
    switch (offset) {
    case LD_CTRL:
        return readLdCtrl(bank);
    case FC_SCTRL:
        // Both paths read 0; what differs is whether an error is reported.
        if (effectivelySecure && c.SE_LVL == 2)
            return 0;
        error(bank);
        return 0;
    case FC_SST:
        if (c.SE_LVL != 2)
            error(bank);
        return 0;
    case PE_CTRL:
        // p2_ and p4_ are left out here and can be read back through PE_ST.
        return (c.PE_LVL != 0 && peEnable_ ? 1u << 31 : 0) | (bypassOff_ ? 1u << 5 : 0) | (p1_ << 1) | p0_;
    case PE_ST:
        return (c.PE_LVL != 0 && peEnable_ ? 1u << 31 : 0) | (bypassOff_ ? 1u << 5 : 0) | (p4_ << 4) | (p2_ << 2) |
               (p1_ << 1) | p0_;
    case PE_BPS:
        return (c.BYPASS_VLD != 0 ? 1u << 31 : 0) | (bypassActive_ ? 2u : 0) | (c.BYPASS_IF_ST ? 1u : 0);
    case RWE_CTRL:
        if (!effectivelySecure)
            return selected_[NonSecureBank];
        // Reached with a non-secure access only below SE_LVL 2. Level 1 refuses it, level 0 lets
        // it see the secure bank's selection.
        if (!secure && c.SE_LVL == 1) {
            error(bank);
            return 0;
        }
        return selected_[SecureBank];
    case ME_CTRL:
    case ME_ST:
        return meEnable_ ? 1u << 31 : 0;
    case FC_CAP0: {
        // Four bits per extension level: PE_LVL 2 with ME_LVL 1 and the rest 0 reads 0x12.
        // Component 0 adds the lockdown, SRE_LVL and SE_LVL fields above bit 15.
        std::uint32_t value =
            (c.PE_LVL & 0xF) | ((c.ME_LVL & 0xF) << 4) | ((c.RSE_LVL & 0xF) << 8) | ((c.TE_LVL & 0xF) << 12);
        if (c.fcNumber == 0)
            value |= ((c.LDE_LVL & 0xF) << 16) | ((c.SRE_LVL & 0xF) << 20) | ((c.SE_LVL & 0xF) << 24);
        return value;
    }
    case FC_CAP0 + 4:
    case FC_CAP0 + 8:
    case FC_CAP0 + 12:
        return 0;
    case FC_CFG0:
        return c.fcNumber;
    case FC_CFG0 + 4:
        return (c.NUM_RGN & 0xFF) | ((c.MNRS & 0xF) << 8) | ((c.NUM_MPE & 0xF) << 12) | ((c.PRIV_SPT & 1) << 16) |
               ((c.INST_SPT & 1) << 17) | ((c.SH_SPT & 1) << 18) | ((c.MA_SPT & 1) << 19) |
               ((c.securitySupported & 1) << 20);
    case FC_CFG0 + 8:
        return (c.MXRS & 0xFF) | ((c.MST_ID_WIDTH & 0x1F) << 8) | ((c.PROT_SIZE & 0x3FFFF) << 13) |
               ((c.SINGLE_MST & 1) << 31);
    case FC_CFG0 + 12:
        return c.NUM_FC;
    default:
        error(bank);
        return 0;
    }
}

std::uint32_t FirewallComponent::securityBits(std::uint32_t word) const
{
    std::uint32_t bits = 0;
    for (std::uint32_t j = 0; j < 32; ++j)
        bits |= regions_[32 * word + j].secure ? 1u << j : 0;
    return bits;
}

std::uint32_t FirewallComponent::readLdCtrl(Bank bank)
{
    if (config_.LDE_LVL == 0) {
        error(bank);
        return 0;
    }
    // The level fills bits 0 and 1, as writeLdCtrl stores no more than that. The lock shows in bit
    // 2, and through component 0 alone.
    return lockdown_->level | (config_.fcNumber == 0 && lockdown_->locked ? 4u : 0);
}

// mulnpo2 counts only where RSE_LVL is not 0; without it a PE.2 region is sized even if the flag
// is set. Base 0x8000 with size 0x1000 gives 0x9000.
std::uint64_t FirewallComponent::upperBound(Region const& region) const
{
    bool const sized = config_.PE_LVL == 2 && !(config_.RSE_LVL != 0 && region.mulnpo2);
    return sized ? region.base + region.size : region.limit;
}

// Checks first that the configuration has the register, then that the access may see the selected
// region. Each refusal returns at once, so one read reports at most one error.
std::uint32_t FirewallComponent::readRegion(std::uint32_t offset, bool secure, Bank bank)
{
    FirewallComponentConfig const& c = config_;
    Region const& region = selected(bank);
    bool const translated = c.RSE_LVL != 0 || c.TE_LVL == 2;
    if ((offset == RGN_TCFG0 || offset == RGN_TCFG1) && !translated) {
        error(bank);
        return 0;
    }
    if (offset == RGN_TCFG2 && c.TE_LVL == 0) {
        error(bank);
        return 0;
    }
    if (!accessCheck(region, secure)) {
        error(bank);
        return 0;
    }
    if (offset >= RGN_MID0) {
        // Id and permission registers alternate, eight bytes per entry: offset 0x14C is 0xC past
        // RGN_MID0, giving entry 1 and its permissions. The 32 byte range checked by read keeps n
        // at 3 or below, inside the four entries.
        std::uint32_t const n = (offset - RGN_MID0) / 8;
        bool const permissions = (offset - RGN_MID0) % 8 != 0;
        bool const exists = n <= c.NUM_MPE;
        // With SINGLE_MST the id of an entry above NUM_MPE reads 0 without an error; its
        // permissions still report one.
        if (permissions ? !exists : !(exists || c.SINGLE_MST != 0)) {
            error(bank);
            return 0;
        }
        if (!exists)
            return 0;
        return permissions ? region.mpe[n].permissions : region.mpe[n].masterId;
    }
    switch (offset) {
    case RGN_CTRL0:
        return region.enabled ? 1 : 0;
    case RGN_CTRL1:
        return mpeEnableBits(region);
    case RGN_LCTRL:
        return region.locked ? 1 : 0;
    case RGN_ST:
        return (region.enabled ? 1 : 0) | mpeEnableBits(region);
    case RGN_CFG0:
        return static_cast<std::uint32_t>(region.base);
    case RGN_CFG1:
        return static_cast<std::uint32_t>(region.base >> 32);
    case RGN_SIZE:
        return region.sizeExponent | (region.mulnpo2 ? 0x100u : 0);
    case RGN_TCFG0:
        if (c.PE_LVL != 2)
            return static_cast<std::uint32_t>(region.limit);
        // The register has two meanings: the upper bound for a mulnpo2 region, the translation
        // address for a power-of-two one. writeRegion makes the same split.
        return static_cast<std::uint32_t>(region.mulnpo2 ? upperBound(region) : region.translationAddress);
    case RGN_TCFG1:
        if (c.PE_LVL != 2 || c.MXRS < 32)
            return 0;
        return static_cast<std::uint32_t>((region.mulnpo2 ? upperBound(region) : region.translationAddress) >> 32);
    case RGN_TCFG2:
        // The field positions must match those that writeRegion takes apart for RGN_TCFG2.
        return (region.securityMapping & 3u) | ((region.shareabilityMapping & 3u) << 2) |
               (static_cast<std::uint32_t>(region.memoryAttributes) << 4) | ((region.privilegeMapping & 3u) << 12) |
               ((region.instructionMapping & 3u) << 14) | (region.memoryTypeEnable ? 1u << 16 : 0) |
               (region.translationEnable ? 1u << 17 : 0);
    default:
        error(bank);
        return 0;
    }
}

// Entry n sits in bit n + 1, leaving bit 0 free for the region enable that RGN_ST merges in.
// NUM_MPE is the highest entry index, so 3 gives bits 1 to 4.
std::uint32_t FirewallComponent::mpeEnableBits(Region const& region) const
{
    std::uint32_t bits = 0;
    for (std::uint32_t n = 0; n <= config_.NUM_MPE && n < 4; ++n)
        bits |= region.mpe[n].enabled ? 1u << (n + 1) : 0;
    return bits;
}

// Shows the oldest record of the bank and leaves it queued, so address, type and master id can be
// read one after another and belong together. A write of bit 0 to FE_CTRL or EDR_CTRL moves on to
// the next record.
std::uint32_t FirewallComponent::readRecords(std::uint32_t offset, Bank bank)
{
    if (offset == EDR_TAU && config_.ME_LVL != 2) {
        error(bank);
        return 0;
    }
    if (offset >= FE_TAL && offset <= FE_CTRL) {
        std::deque<FaultRecord> const& queue = faults_[bank];
        // With no record every fault register reads 0, so a clear bit 30 in FE_CTRL means there is
        // nothing to fetch.
        if (queue.empty() || !queue.front().valid)
            return 0;
        FaultRecord const& record = queue.front();
        std::uint32_t const type = record.access.typeBit();
        switch (offset) {
        case FE_TAL:
            return static_cast<std::uint32_t>(record.address);
        case FE_TAU:
            return static_cast<std::uint32_t>(record.address >> 32);
        case FE_TP:
            // Splits the type number into attributes. Type 10 is at least 6 (bit 16), 10 % 6 = 4
            // is at least 3 (bit 17) and 10 % 3 = 1 (bit 21). Bits 16 and 17 stand for secure and
            // privileged, as in EDR_TP.
            return (type >= 6 ? 1u << 16 : 0) | (type % 6 >= 3 ? 1u << 17 : 0) | (record.instruction ? 1u << 18 : 0) |
                   (type % 3 == 1 ? 1u << 21 : 0);
        case FE_MID:
            return record.access.masterId;
        default:
            // Bit 31 marks the last queued record, bit 30 a valid one.
            return (queue.size() == 1 ? 1u << 31 : 0) | (1u << 30) | ((record.code & 1) << 3);
        }
    }
    std::deque<MonitorRecord> const& queue = monitors_[bank];
    if (queue.empty() || !queue.front().valid)
        return 0;
    MonitorRecord const& record = queue.front();
    switch (offset) {
    case EDR_TAL:
        return static_cast<std::uint32_t>(record.address);
    case EDR_TAU:
        return config_.MXRS >= 32 ? static_cast<std::uint32_t>(record.address >> 32) : 0;
    case EDR_TP:
        return record.masterId | (record.secure ? 1u << 16 : 0) | (record.privileged ? 1u << 17 : 0) |
               (record.instruction ? 1u << 18 : 0) | (record.kind << 21);
    case EDR_CTRL:
        // Same end and valid bits as FE_CTRL, so both queues can be drained by the same loop.
        return (queue.size() == 1 ? 1u << 31 : 0) | (1u << 30);
    default:
        error(bank);
        return 0;
    }
}

// --- writes ------------------------------------------------------------------

bool FirewallComponent::write(std::uint32_t offset, std::uint32_t data, bool secure)
{
    Bank const bank = bankOf(secure);
    // The lockdown gate: the selected region's lock as RGN_LCTRL reads it.
    bool lock = false;
    Region& region = selected(bank);
    // A failed check reports an error but does not end the write: lock stays false and the write
    // goes on to the gate and its own register's checks.
    if (accessCheck(region, secure))
        lock = region.locked;
    else
        error(bank);
    // Region selection and the record and monitor controls pass at every lockdown level, so
    // records can still be read out and removed. LD_CTRL is not among them: at level 3 a write to
    // it stops here.
    bool const alwaysPasses = offset == RWE_CTRL || offset == FE_CTRL || offset == ME_CTRL || offset == EDR_CTRL;
    if (!alwaysPasses && (lockdown_->level == 3 || (lockdown_->level == 2 && lock))) {
        error(bank);
        return false;
    }

    if (offset >= RGN_SCTRL0 && offset < RGN_SCTRL0 + 32) {
        if (!secure) {
            error(bank);
            return false;
        }
        // The lock of the selected region guards the whole word, even if that region lies in
        // another word.
        if (region.locked)
            return false;
        std::uint32_t const word = (offset - RGN_SCTRL0) / 4;
        // All regions of the word lose their enable, lock and entry enables, including those whose
        // security bit keeps its value. Writing 0x6 to word 0 makes regions 1 and 2 secure and 3
        // to 31 non-secure. Under PE.2 region 0 is skipped and keeps its state.
        for (std::uint32_t j = 0; j < 32; ++j) {
            if (word == 0 && j == 0 && config_.PE_LVL == 2)
                continue;
            Region& changed = regions_[32 * word + j];
            changed.enabled = false;
            changed.locked = false;
            for (MasterPermissionEntry& entry : changed.mpe)
                entry.enabled = false;
            changed.secure = (data >> j) & 1;
        }
        invalidate();
        return true;
    }
    // The status copy is read-only; the write is dropped without an error.
    if (offset >= RGN_SST0 && offset < RGN_SST0 + 32)
        return false;
    if (offset >= RGN_CTRL0 && offset < RGN_MID0 + 32)
        return writeRegion(offset, data, secure, bank);
    return writeControl(offset, data, secure, bank);
}

// Returns whether the write was taken. Read-only registers are listed by name so that they return
// false quietly, while unknown offsets also report an error.
bool FirewallComponent::writeControl(std::uint32_t offset, std::uint32_t data, bool secure, Bank bank)
{
    switch (offset) {
    case LD_CTRL:
        return writeLdCtrl(data, bank);
    case FC_SCTRL:
        if (bank == SecureBank && config_.SE_LVL == 2)
            return false;
        error(bank);
        return false;
    case FC_SST:
        if (config_.SE_LVL != 2)
            error(bank);
        return false;
    case PE_CTRL: {
        bypassOff_ = (data & (1u << 5)) != 0;
        // Bypass needs both the configuration's BYPASS_IF_ST and bit 5 clear. The cached decisions
        // are dropped if this result flips, or on any write when there is a protection enable to
        // set.
        bool const bypass = !bypassOff_ && config_.BYPASS_IF_ST;
        bool changed = bypass != bypassActive_;
        bypassActive_ = bypass;
        if (config_.PE_LVL != 0) {
            peEnable_ = (data & (1u << 31)) != 0;
            changed = true;
        }
        if (changed)
            invalidate();
        p4_ = (data >> 4) & 1;
        p2_ = (data >> 2) & 3;
        std::uint32_t low = data & 3;
        // A field value of 0 or 1 in bits 2 and 3 is stored as 3 and clears the two low bits. Data
        // 0x5 gives p2_ 3 with p0_ and p1_ 0; data 0xB gives p2_ 2 with both 1.
        if (p2_ <= 1) {
            p2_ = 3;
            low = 0;
        }
        p0_ = low & 1;
        p1_ = (low >> 1) & 1;
        return true;
    }
    case RWE_CTRL:
        return selectRegion(data, secure, bank);
    case FE_CTRL:
        // Removes one record from the access's own bank. With an empty queue, or bit 0 clear, the
        // write is still taken and changes nothing.
        if ((data & 1) != 0 && !faults_[bank].empty() && faults_[bank].front().valid)
            faults_[bank].pop_front();
        return true;
    case ME_CTRL:
        meEnable_ = (data & (1u << 31)) != 0;
        invalidate();
        return true;
    case EDR_CTRL:
        if ((data & 1) != 0 && !monitors_[bank].empty() && monitors_[bank].front().valid)
            monitors_[bank].pop_front();
        return true;
    case PE_ST:
    case PE_BPS:
    case FE_TAL:
    case FE_TAU:
    case FE_TP:
    case FE_MID:
    case ME_ST:
    case EDR_TAL:
    case EDR_TAU:
    case EDR_TP:
    case FC_CAP0:
    case FC_CAP0 + 4:
    case FC_CAP0 + 8:
    case FC_CAP0 + 12:
    case FC_CFG0:
    case FC_CFG0 + 4:
    case FC_CFG0 + 8:
    case FC_CFG0 + 12:
        return false;
    default:
        error(bank);
        return false;
    }
}

// The lock holds the level only from 2 upwards. Of the data just bits 0 and 1 count, and level 1
// is stored as 0: data 0x5 gives level 0.
bool FirewallComponent::writeLdCtrl(std::uint32_t data, Bank bank)
{
    if (config_.LDE_LVL == 0 || (lockdown_->level >= 2 && lockdown_->locked)) {
        error(bank);
        return false;
    }
    std::uint32_t const level = data & 3;
    lockdown_->level = level == 1 ? 0 : level;
    return true;
}

bool FirewallComponent::selectRegion(std::uint32_t data, bool secure, Bank bank)
{
    std::uint32_t const regions = config_.NUM_RGN;
    // NUM_RGN itself is a legal index, so the mask is one bit wider than ceilLog2 gives: for
    // NUM_RGN 4 that is 2, and two bits could not hold 4. With NUM_RGN 5 the mask is 0xF, so data
    // 0x13 selects region 3 and data 9 is a region error. A refused selection leaves the earlier
    // one in place.
    std::uint32_t const bits = regions == 0 ? 1 : ceilLog2(regions);
    std::uint32_t const index = data & ((1u << (bits + 1)) - 1) & 0xFF;
    if (index > regions) {
        interrupts_->regionError(config_.fcNumber, bank);
        return false;
    }
    if (bank == SecureBank) {
        // Takes effect at SE_LVL 1, since at level 2 a non-secure access has the other bank.
        if (!secure && config_.SE_LVL != 0) {
            error(bank);
            return false;
        }
        if (!regions_[index].secure && config_.SE_LVL == 2) {
            error(bank);
            return false;
        }
        selected_[SecureBank] = static_cast<std::uint8_t>(index);
        return true;
    }
    // At SE_LVL 2 each bank can select regions of its own security only. A later RGN_SCTRL write
    // can change that security, which is why region accesses repeat accessCheck.
    if (regions_[index].secure) {
        error(bank);
        return false;
    }
    selected_[NonSecureBank] = static_cast<std::uint8_t>(index);
    return true;
}

bool FirewallComponent::writeRegion(std::uint32_t offset, std::uint32_t data, bool secure, Bank bank)
{
    FirewallComponentConfig const& c = config_;
    Region& region = selected(bank);
    // Comes before the locked test below; otherwise a locked region could never be unlocked
    // through this register.
    if (offset == RGN_LCTRL) {
        if (!accessCheck(region, secure) || c.LDE_LVL < 2) {
            error(bank);
            return false;
        }
        region.locked = (data & 1) != 0;
        return true;
    }
    if (offset == RGN_ST)
        return false;
    // A locked region drops the write at any lockdown level and without an error.
    if (region.locked)
        return false;
    bool const translated = c.RSE_LVL != 0 || c.TE_LVL == 2;
    if ((offset == RGN_TCFG0 || offset == RGN_TCFG1) && !translated) {
        error(bank);
        return false;
    }
    if (offset == RGN_TCFG1 && c.PE_LVL == 1)
        return false;
    if (!accessCheck(region, secure)) {
        error(bank);
        return false;
    }
    std::uint64_t const minimum = c.minimumRegionSize();
    bool const limitRegisters = c.RSE_LVL != 0 && region.mulnpo2;
    switch (offset) {
    case RGN_CTRL0:
        region.enabled = (data & 1) != 0;
        break;
    case RGN_CTRL1:
        for (std::uint32_t n = 0; n <= c.NUM_MPE && n < 4; ++n)
            region.mpe[n].enabled = ((data >> (n + 1)) & 1) != 0;
        break;
    case RGN_CFG0: {
        if (region.enabled) {
            error(bank);
            return false;
        }
        // If the smallest size equals the largest, there is just one size and the base is not
        // programmable.
        if (c.MXRS == c.MNRS + 5 || c.PE_LVL != 2)
            return false;
        // Aligns the base to the region's present size: exponent 16 turns 0x12345678 into
        // 0x12340000, and from 32 on the low word becomes 0. RGN_SIZE does not realign the base
        // later, so the size has to be written first. For a mulnpo2 region baseMask_ already
        // clears more bits than the shift does.
        std::uint32_t const value =
            (data & baseMask_) & shiftLeft32(0xFFFFFFFF, region.mulnpo2 ? c.MNRS : region.sizeExponent);
        region.base = roundUp((region.base & 0xFFFFFFFF00000000ull) | value, minimum);
        break;
    }
    case RGN_CFG1:
        if (region.enabled) {
            error(bank);
            return false;
        }
        if (c.PE_LVL != 2 || c.MXRS < 32)
            return false;
        // Replaces the upper half and keeps the lower one, so the two base registers can be
        // written in either order.
        region.base =
            roundUp((static_cast<std::uint64_t>(data & highBaseMask_) << 32) | (region.base & 0xFFFFFFFF), minimum);
        break;
    case RGN_SIZE: {
        if (c.PE_LVL != 2)
            return true;
        if (c.RSE_LVL != 0)
            region.mulnpo2 = (data & 0x100) != 0;
        std::uint32_t s = data & 0xFF;
        // Exponents 5 to 64 are brought into the supported range, others become 0. With MNRS 7 and
        // MXRS 32, 8 becomes 12, 40 becomes 32 and 3 becomes 0.
        if (s >= 5 && s <= 64) {
            s = s < c.MNRS + 5 ? c.MNRS + 5 : s;
            s = s > c.MXRS ? c.MXRS : s;
        } else {
            s = 0;
        }
        if (!region.enabled) {
            region.sizeExponent = static_cast<std::uint8_t>(s);
            // A region bounded by its limit register keeps its old size value, as upperBound does
            // not use it.
            if (!(c.RSE_LVL != 0 && region.mulnpo2))
                region.size = powerOfTwo(s);
        }
        break;
    }
    case RGN_TCFG0:
        if (region.enabled) {
            error(bank);
            return false;
        }
        if (c.PE_LVL == 1)
            return false;
        if (c.PE_LVL == 0)
            return true;
        // The flag set through RGN_SIZE decides what this write means, so RGN_SIZE must be written
        // before it.
        if (!region.mulnpo2) {
            region.translationAddress = (region.translationAddress & 0xFFFFFFFF00000000ull) | (data & baseMask_);
        } else if (limitRegisters) {
            region.limit = roundUp((region.limit & 0xFFFFFFFF00000000ull) | (data & baseMask_), minimum);
            region.limitFromFile = false;
        }
        break;
    case RGN_TCFG1: {
        if (region.enabled) {
            error(bank);
            return false;
        }
        if (c.PE_LVL != 2 || c.MXRS < 32)
            return true;
        // Widened before the shift; shifting a 32-bit value by 32 would be undefined.
        std::uint64_t const high = static_cast<std::uint64_t>(data & highTranslationMask_) << 32;
        if (!region.mulnpo2) {
            region.translationAddress = high | (region.translationAddress & 0xFFFFFFFF);
        } else if (limitRegisters) {
            region.limit = roundUp(high | (region.limit & 0xFFFFFFFF), minimum);
            region.limitFromFile = false;
        }
        break;
    }
    case RGN_TCFG2: {
        if (region.enabled || c.TE_LVL == 0) {
            error(bank);
            return false;
        }
        std::uint32_t const value = data & 0x3FFFF;
        std::uint32_t const index = selected_[bank];
        // The default regions that setDefaultRegions gives component 0, 0 to 2 or up to 3 at
        // SE_LVL 2, cannot have their translation switched.
        bool const fixedTranslation = c.fcNumber == 0 && index <= (c.SE_LVL == 2 ? 3u : 2u);
        if (c.TE_LVL >= 2 && !fixedTranslation)
            region.translationEnable = ((value >> 17) & 1) != 0;
        // Fields whose feature is absent keep their stored value, and RGN_TCFG2 reads that value
        // back.
        if (c.MA_SPT != 0) {
            region.memoryTypeEnable = ((value >> 16) & 1) != 0;
            region.memoryAttributes = static_cast<std::uint8_t>(value >> 4);
        }
        if (c.INST_SPT != 0)
            region.instructionMapping = static_cast<std::uint8_t>((value >> 14) & 3);
        if (c.PRIV_SPT != 0)
            region.privilegeMapping = static_cast<std::uint8_t>((value >> 12) & 3);
        if (c.SH_SPT != 0)
            region.shareabilityMapping = static_cast<std::uint8_t>((value >> 2) & 3);
        if (c.securitySupported != 0)
            region.securityMapping = static_cast<std::uint8_t>(value & 3);
        break;
    }
    default: {
        if (offset < RGN_MID0) {
            error(bank);
            return false;
        }
        std::uint32_t const n = (offset - RGN_MID0) / 8;
        bool const permissions = (offset - RGN_MID0) % 8 != 0;
        // With a single master the id write is accepted without effect, even for an entry above
        // NUM_MPE, matching the read side.
        if (!permissions && c.SINGLE_MST != 0)
            return true;
        if (n > c.NUM_MPE) {
            error(bank);
            return false;
        }
        if (!permissions) {
            region.mpe[n].masterId = data & masterIdMask_;
            break;
        }
        // Bits 0 to 11 are one permission per access type, and types this component does not
        // support are cleared, so software can read back which ones exist. Bit 12 survives in
        // entry 0 alone, and not with SINGLE_MST.
        std::uint32_t value = data & 0x1FFF;
        for (std::uint32_t bit = 0; bit < 12; ++bit) {
            if (!supported(bit))
                value &= ~(1u << bit);
        }
        if (n != 0 || c.SINGLE_MST != 0)
            value &= ~0x1000u;
        region.mpe[n].permissions = value;
        break;
    }
    }
    // Reached by the cases that leave the switch with break. The early returns above either change
    // nothing or, for RGN_LCTRL, change just the lock.
    invalidate();
    return true;
}

// Calls writeLdCtrl directly, as write would refuse LD_CTRL at lockdown level 3. Enables,
// addresses, selections and queued records are left as they are; setUp is what blanks those.
void FirewallComponent::reset()
{
    if (config_.LDE_LVL != 0)
        writeLdCtrl(0, SecureBank);
    for (Region& region : regions_)
        region.locked = false;
}

}  // namespace FirewallComponent_ns
