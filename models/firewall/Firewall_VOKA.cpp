#include "models/firewall/Firewall_VOKA.h"

#include "models/firewall/Firewall.h"
#include "models/firewall/Messages.h"

#include <algorithm>
#include <cstring>

namespace Firewall_ns {

namespace firewall_view_detail {

using FirewallComponent_ns::FirewallComponent;
using FirewallComponent_ns::FirewallRegisterBlock;
using FirewallComponent_ns::kComponentCount;

struct Row
{
    char const* name;
    std::uint32_t offset;
    /// Registers repeated at 4-byte steps (0: one), named name0, name1...
    std::uint32_t count;
    std::uint32_t step;
};

/// The window registers of a firewall component, in listing order.
constexpr Row kComponentRows[] = {
    {"LD_CTRL", FirewallComponent::LD_CTRL, 0, 0},
    {"RGN_SCTRL", FirewallComponent::RGN_SCTRL0, 8, 4},
    {"RGN_SST", FirewallComponent::RGN_SST0, 8, 4},
    {"FC_SCTRL", FirewallComponent::FC_SCTRL, 0, 0},
    {"FC_SST", FirewallComponent::FC_SST, 0, 0},
    {"PE_CTRL", FirewallComponent::PE_CTRL, 0, 0},
    {"PE_ST", FirewallComponent::PE_ST, 0, 0},
    {"PE_BPS", FirewallComponent::PE_BPS, 0, 0},
    {"RWE_CTRL", FirewallComponent::RWE_CTRL, 0, 0},
    {"RGN_CTRL0", FirewallComponent::RGN_CTRL0, 0, 0},
    {"RGN_CTRL1", FirewallComponent::RGN_CTRL1, 0, 0},
    {"RGN_LCTRL", FirewallComponent::RGN_LCTRL, 0, 0},
    {"RGN_ST", FirewallComponent::RGN_ST, 0, 0},
    {"RGN_CFG0", FirewallComponent::RGN_CFG0, 0, 0},
    {"RGN_CFG1", FirewallComponent::RGN_CFG1, 0, 0},
    {"RGN_SIZE", FirewallComponent::RGN_SIZE, 0, 0},
    {"RGN_TCFG0", FirewallComponent::RGN_TCFG0, 0, 0},
    {"RGN_TCFG1", FirewallComponent::RGN_TCFG1, 0, 0},
    {"RGN_TCFG2", FirewallComponent::RGN_TCFG2, 0, 0},
    {"RGN_MID0", FirewallComponent::RGN_MID0, 0, 0},
    {"RGN_MPL0", FirewallComponent::RGN_MPL0, 0, 0},
    {"RGN_MID1", FirewallComponent::RGN_MID0 + 8, 0, 0},
    {"RGN_MPL1", FirewallComponent::RGN_MPL0 + 8, 0, 0},
    {"RGN_MID2", FirewallComponent::RGN_MID0 + 16, 0, 0},
    {"RGN_MPL2", FirewallComponent::RGN_MPL0 + 16, 0, 0},
    {"RGN_MID3", FirewallComponent::RGN_MID0 + 24, 0, 0},
    {"RGN_MPL3", FirewallComponent::RGN_MPL0 + 24, 0, 0},
    {"FE_TAL", FirewallComponent::FE_TAL, 0, 0},
    {"FE_TAU", FirewallComponent::FE_TAU, 0, 0},
    {"FE_TP", FirewallComponent::FE_TP, 0, 0},
    {"FE_MID", FirewallComponent::FE_MID, 0, 0},
    {"FE_CTRL", FirewallComponent::FE_CTRL, 0, 0},
    {"ME_CTRL", FirewallComponent::ME_CTRL, 0, 0},
    {"ME_ST", FirewallComponent::ME_ST, 0, 0},
    {"EDR_TAL", FirewallComponent::EDR_TAL, 0, 0},
    {"EDR_TAU", FirewallComponent::EDR_TAU, 0, 0},
    {"EDR_TP", FirewallComponent::EDR_TP, 0, 0},
    {"EDR_CTRL", FirewallComponent::EDR_CTRL, 0, 0},
    {"FC_CAP", FirewallComponent::FC_CAP0, 4, 4},
    {"FC_CFG", FirewallComponent::FC_CFG0, 4, 4},
};

/// The firewall's register block, in listing order; "FC" rows are named
/// "FC<n>_" followed by the name.
constexpr Row kBlockRows[] = {
    {"FW_CTRL", FirewallRegisterBlock::FW_CTRL, 0, 0},
    {"FW_ST", FirewallRegisterBlock::FW_ST, 0, 0},
    {"FW_BPS", FirewallRegisterBlock::FW_BPS, 0, 0},
    {"INT_ST", FirewallRegisterBlock::FCn_INT_ST, kComponentCount, 4},
    {"FW_INT_ST", FirewallRegisterBlock::FW_INT_ST, 0, 0},
    {"INT_MSK", FirewallRegisterBlock::FCn_INT_MSK, kComponentCount, 4},
    {"FW_TMP_TA", FirewallRegisterBlock::FW_TMP_TA, 0, 0},
    {"FW_TMP_TP", FirewallRegisterBlock::FW_TMP_TP, 0, 0},
    {"FW_TMP_MID", FirewallRegisterBlock::FW_TMP_MID, 0, 0},
    {"FW_TMP_CTRL", FirewallRegisterBlock::FW_TMP_CTRL, 0, 0},
    {"IIDR", FirewallRegisterBlock::IIDR, 0, 0},
    {"AIDR", FirewallRegisterBlock::AIDR, 0, 0},
};

}  // namespace firewall_view_detail

using namespace firewall_view_detail;

Firewall_VOKA::Firewall_VOKA(std::string const& instanceName, zg::ComponentBase* engine, Firewall& firewall)
    : tq::VOKAInterface(instanceName, engine), firewall_(&firewall)
{
    vexal::copyVOKAText(targetFeatures().targetName, msg::kTargetName);
    vexal::copyVOKAText(targetFeatures().targetVersion, msg::kTargetVersion);
    listBlock();
    for (std::uint32_t i = 0; i < kComponentCount; ++i)
        listComponent(i);
}

Firewall_VOKA::~Firewall_VOKA() = default;

void Firewall_VOKA::add(std::string const& name, std::uint32_t offset, std::string const& group)
{
    addRegisterStr(name, offset, 32, group, vexal::VOKA_REG_READ_WRITE, true, vexal::VOKA_REGTYPE_HEX, -1);
}

void Firewall_VOKA::listBlock()
{
    std::string const group = std::string(msg::kRegisterGroupPrefix) + "0";
    setRegisterDefaultsStr(group, {}, {}, false);
    for (Row const& row : kBlockRows) {
        if (row.count == 0) {
            add(row.name, row.offset, group);
            continue;
        }
        for (std::uint32_t n = 0; n < row.count; ++n)
            add("FC" + std::to_string(n) + "_" + row.name, row.offset + n * row.step, group);
    }
}

void Firewall_VOKA::listComponent(std::uint32_t index)
{
    std::string const group = msg::kRegisterGroupPrefix + std::to_string(index);
    std::uint32_t const base = index * FirewallComponent::kWindowSize;
    setRegisterDefaultsStr(group, {}, {}, false);
    for (Row const& row : kComponentRows) {
        if (row.count == 0) {
            add(row.name, base + row.offset, group);
            continue;
        }
        for (std::uint32_t n = 0; n < row.count; ++n)
            add(row.name + std::to_string(n), base + row.offset + n * row.step, group);
    }
}

std::uint32_t Firewall_VOKA::registerReadHook(std::uint32_t value, void* data, std::uint32_t capacity, bool)
{
    std::uint32_t word = 0;
    firewall_->debugRead(value, true, word);
    std::memset(data, 0, capacity);
    std::memcpy(data, &word, std::min<std::uint32_t>(capacity, sizeof word));
    return 0;
}

std::uint32_t Firewall_VOKA::registerWriteHook(std::uint32_t value, void const* data, bool)
{
    std::uint32_t word = 0;
    std::memcpy(&word, data, sizeof word);
    firewall_->debugWrite(value, true, word);
    return 0;
}

}  // namespace Firewall_ns
