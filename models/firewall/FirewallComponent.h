#ifndef MODELS_FIREWALL_FIREWALLCOMPONENT_H
#define MODELS_FIREWALL_FIREWALLCOMPONENT_H

#include "Framework/components/ports/WendraMapperControl.h"
#include "Framework/pv/mapper/RemapDecisionGroup.h"
#include "Framework/zg/ports/PVTypes.h"
#include "models/firewall/FirewallComponentConfig.h"
#include "models/firewall/InterruptState.h"
#include "models/firewall/Region.h"
#include "models/firewall/TransactionIntermediary.h"

#include <cstdint>
#include <deque>

namespace pv {
class RemapRequest;
class RemapContextTransactionGenerator;
struct Request;
}  // namespace pv

namespace FirewallComponent_ns {

/// One firewall component (FC): the guard of one bus path of the firewall and
/// its register window of 64 KiB. It holds 256 regions with up to four master
/// permission entries (MPEs) each, its protection (PE), monitor (ME) and
/// bypass state, and per bank a queue of fault records and one of monitor
/// records (at most 256 records of one kind in both). Its remap decision,
/// taken per 4 KiB page and cached by the bus library under its decision
/// group, forwards a transaction (translated as its region says), attaches an
/// intermediary or gives it no output. Every taken register write that
/// changes what a decision reads invalidates the group.
///
/// Register accesses come with the access's own security; the bank is the
/// secure one unless SE_LVL is 2 and the access is non-secure. Errors go to
/// the firewall's interrupt state. Simulation thread.
class FirewallComponent
{
public:
    static constexpr std::uint32_t kWindowSize = 0x10000;
    static constexpr std::uint32_t kRegionCount = 256;
    /// The remap answer that gives a transaction no output.
    static constexpr unsigned kNoOutput = 0xFFFFFFFF;
    static constexpr std::uint32_t kRecordLimit = 256;

    // Window offsets.
    static constexpr std::uint32_t LD_CTRL = 0x010;
    static constexpr std::uint32_t RGN_SCTRL0 = 0x020;
    static constexpr std::uint32_t RGN_SST0 = 0x040;
    static constexpr std::uint32_t FC_SCTRL = 0x060;
    static constexpr std::uint32_t FC_SST = 0x064;
    static constexpr std::uint32_t PE_CTRL = 0x100;
    static constexpr std::uint32_t PE_ST = 0x104;
    static constexpr std::uint32_t PE_BPS = 0x108;
    static constexpr std::uint32_t RWE_CTRL = 0x10C;
    static constexpr std::uint32_t RGN_CTRL0 = 0x110;
    static constexpr std::uint32_t RGN_CTRL1 = 0x114;
    static constexpr std::uint32_t RGN_LCTRL = 0x118;
    static constexpr std::uint32_t RGN_ST = 0x11C;
    static constexpr std::uint32_t RGN_CFG0 = 0x120;
    static constexpr std::uint32_t RGN_CFG1 = 0x124;
    static constexpr std::uint32_t RGN_SIZE = 0x128;
    static constexpr std::uint32_t RGN_TCFG0 = 0x130;
    static constexpr std::uint32_t RGN_TCFG1 = 0x134;
    static constexpr std::uint32_t RGN_TCFG2 = 0x138;
    static constexpr std::uint32_t RGN_MID0 = 0x140;
    static constexpr std::uint32_t RGN_MPL0 = 0x144;
    static constexpr std::uint32_t FE_TAL = 0x180;
    static constexpr std::uint32_t FE_TAU = 0x184;
    static constexpr std::uint32_t FE_TP = 0x188;
    static constexpr std::uint32_t FE_MID = 0x18C;
    static constexpr std::uint32_t FE_CTRL = 0x190;
    static constexpr std::uint32_t ME_CTRL = 0x200;
    static constexpr std::uint32_t ME_ST = 0x204;
    static constexpr std::uint32_t EDR_TAL = 0x260;
    static constexpr std::uint32_t EDR_TAU = 0x264;
    static constexpr std::uint32_t EDR_TP = 0x268;
    static constexpr std::uint32_t EDR_CTRL = 0x26C;
    static constexpr std::uint32_t FC_CAP0 = 0xFA0;
    static constexpr std::uint32_t FC_CFG0 = 0xFB0;

    FirewallComponent();
    ~FirewallComponent();
    FirewallComponent(FirewallComponent const&) = delete;
    FirewallComponent& operator=(FirewallComponent const&) = delete;

    /// The FC's set-up: its configuration (copied), the firewall's interrupt
    /// state and lockdown control (not owned, entered with the
    /// configuration), the regions from the configuration and the default
    /// regions, write masks and the blank protection, monitor and record state.
    void setUp(FirewallComponentConfig const& config, InterruptState& interrupts, LockdownControl& lockdown);

    /// A read of the window at `offset` (0 to 0xFFFF).
    std::uint32_t read(std::uint32_t offset, bool secure);
    /// A write of the window; whether it was taken.
    bool write(std::uint32_t offset, std::uint32_t data, bool secure);
    /// The reset: LD_CTRL written with 0 by a secure access (under a lockdown
    /// extension), then no region is locked.
    void reset();

    /// The decision for one transaction at the FC's bus mapper.
    unsigned remap(pv::RemapRequest& request);
    /// The per-access check of [address, address + bytes - 1]; records a
    /// region error when it refuses for a region conflict.
    bool checkAccess(std::uint64_t address, std::uint64_t bytes, AccessDescriptor const& access);
    /// The access descriptor of an access with these attributes (execute for
    /// an instruction fetch read when the FC checks instruction accesses).
    AccessDescriptor describe(std::uint32_t attributes, std::uint32_t masterId32, bool isRead) const;
    void appendFault(AccessDescriptor const& access, bool instruction, std::uint64_t address, std::uint32_t code);
    void appendMonitor(AccessDescriptor const& access, bool instruction, std::uint64_t address);

    /// What the intermediaries do with one access (see IntermediaryPolicy).
    pv::Tx_Result handle(IntermediaryPolicy policy, std::uint64_t address, pv::Request& record,
                         pv::RemapContextTransactionGenerator& onward, bool isRead);

    FirewallComponentConfig const& config() const { return config_; }
    std::uint32_t number() const { return config_.fcNumber; }
    std::uint32_t windowBase() const { return windowBase_; }
    std::uint32_t windowLast() const { return windowBase_ + kWindowSize - 1; }
    pv::WendraMapperControl& mapperControl() { return mapperControl_; }
    pv::RemapDecisionGroup& decisionGroup() { return group_; }
    Region const& region(std::uint32_t index) const { return regions_[index]; }
    /// The last byte a region covers (see the .cpp for the rules).
    std::uint64_t lastByte(Region const& region) const;
    bool contains(Region const& region, std::uint64_t first, std::uint64_t last) const;
    std::size_t faultCount(Bank bank) const { return faults_[bank].size(); }
    std::size_t monitorCount(Bank bank) const { return monitors_[bank].size(); }
    bool bypassActive() const { return bypassActive_; }
    bool peActive() const { return config_.PE_LVL != 0 && peEnable_; }
    bool meActive() const { return config_.ME_LVL != 0 && meEnable_; }

private:
    Bank bankOf(bool secure) const { return config_.SE_LVL == 2 && !secure ? NonSecureBank : SecureBank; }
    void error(Bank bank);
    Region& selected(Bank bank) { return regions_[selected_[bank]]; }
    bool accessCheck(Region const& region, bool secure) const;
    /// The number of matching MPEs of `region` for the access (stops at 2).
    std::uint32_t matchingEntries(Region const& region, AccessDescriptor const& access) const;
    bool supported(std::uint32_t typeBit) const;
    void translate(Region const& region, pv::RemapRequest& request) const;
    void setDefaultRegions();
    std::uint32_t securityBits(std::uint32_t word) const;
    std::uint32_t mpeEnableBits(Region const& region) const;
    /// base + size for power-of-two regions of PE.2, the limit otherwise.
    std::uint64_t upperBound(Region const& region) const;
    void invalidate() { group_.invalidate(); }

    std::uint32_t readRegion(std::uint32_t offset, bool secure, Bank bank);
    bool writeRegion(std::uint32_t offset, std::uint32_t data, bool secure, Bank bank);
    std::uint32_t readRecords(std::uint32_t offset, Bank bank);
    bool writeControl(std::uint32_t offset, std::uint32_t data, bool secure, Bank bank);
    bool selectRegion(std::uint32_t data, bool secure, Bank bank);
    std::uint32_t readLdCtrl(Bank bank);
    bool writeLdCtrl(std::uint32_t data, Bank bank);

    std::uint32_t windowBase_ = 0;
    pv::RemapDecisionGroup group_;
    pv::WendraMapperControl mapperControl_;
    TransactionIntermediary perAccess_;
    TransactionIntermediaryAbort abort_;
    TransactionIntermediaryAllowed allowed_;
    FirewallComponentConfig config_;
    InterruptState* interrupts_ = nullptr;
    LockdownControl* lockdown_ = nullptr;

    Region regions_[kRegionCount];
    bool peEnable_ = false;
    bool bypassOff_ = false;
    bool bypassActive_ = false;
    std::uint8_t selected_[2] = {};
    std::uint32_t baseMask_ = 0;
    std::uint32_t highBaseMask_ = 0;
    std::uint32_t highTranslationMask_ = 0xFFFFFFFF;
    std::uint32_t masterIdMask_ = 0;
    std::uint32_t p0_ = 1;
    std::uint32_t p1_ = 0;
    std::uint32_t p2_ = 0;
    std::uint32_t p4_ = 0;
    bool meEnable_ = false;
    std::deque<FaultRecord> faults_[2];
    std::deque<MonitorRecord> monitors_[2];
};

}  // namespace FirewallComponent_ns

#endif
