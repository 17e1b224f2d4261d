#include "models/interrupt_router/Interrupt_Router.h"

#include "Framework/zg/parameters/ParameterDefaults.h"
#include "Framework/zg/ports/SignalDrive.h"
#include "models/interrupt_router/Messages.h"
#include "models/interrupt_router/RouteList.h"
#include "models/registers/RegisterWindow.h"

#include <cstdio>

namespace Interrupt_Router_NS {

namespace interrupt_router_detail {

constexpr std::uint64_t kWindowSize = 0x10000;

/// The identification registers in offset order from 0xFD0.
struct IdRow
{
    char const* name;
    std::uint32_t value;
};
constexpr IdRow kIdRegisters[] = {
    {"PID4", 0x04}, {"PID5", 0x00}, {"PID6", 0x00}, {"PID7", 0x00}, {"PID0", 0x74}, {"PID1", 0xB0},
    {"PID2", 0x0B}, {"PID3", 0x00}, {"CID0", 0x0D}, {"CID1", 0xF0}, {"CID2", 0x05}, {"CID3", 0xB1},
};

void makeArray(std::vector<std::unique_ptr<RouterRegister>>& array, std::uint32_t resetValue,
               ZimpaNS::RegisterAccess access, char const* name)
{
    array.reserve(Interrupt_Router::NUM_INTERRUPTS);
    for (std::uint32_t i = 0; i < Interrupt_Router::NUM_INTERRUPTS; ++i)
        array.push_back(std::make_unique<RouterRegister>(resetValue, access, name));
}

}  // namespace interrupt_router_detail

using namespace interrupt_router_detail;

Interrupt_Router::Interrupt_Router(std::string const& instanceName, zg::SimulationContext* context,
                                   zg::Params const& params)
    : zg::Component(instanceName, context), INT_RTR_CTRL(1, ZimpaNS::ReadWrite, msg::kIntRtrCtrl),
      LD_CTRL(0, ZimpaNS::ReadWrite, msg::kLdCtrl), SHD_INT_SEL(0, ZimpaNS::ReadWrite, msg::kShdIntSel),
      INT_RTR_TMP_ST(0, ZimpaNS::ReadWrite, msg::kIntRtrTmpSt), wendra_s(0)
{
    readParameters(params);
    createRegisters();
    publishPorts();
    ZimpaNS::attachRegisterWindow<&Interrupt_Router::busRead, &Interrupt_Router::busWrite>(
        *this, this, wendra_s, device_, makeChildName(msg::kBusSlaveName), context, kWindowSize);
    zg::driveIfConnected(tamper_interrupt, zg::Signal::Clear);
}

Interrupt_Router::~Interrupt_Router()
{
    wendra_s.disconnectAll();
    device_.disconnectAll();
}

void Interrupt_Router::readParameters(zg::Params const& params)
{
    rw_access = zg::getIntParameterOrDefault(params, msg::kParamRwAccess, 0);
    ro_access = zg::getIntParameterOrDefault(params, msg::kParamRoAccess, 0);
    num_shd_int = zg::getIntParameterOrDefault(params, msg::kParamNumShdInt, 2);
    num_ici = zg::getIntParameterOrDefault(params, msg::kParamNumIci, 2);
    ici_dst = zg::getStringParameterOrDefault(params, msg::kParamIciDst, "");
    ici_en = zg::getStringParameterOrDefault(params, msg::kParamIciEn, "");
    lde_lvl = zg::getIntParameterOrDefault(params, msg::kParamLdeLvl, 2);
    diagnostics = zg::getIntParameterOrDefault(params, msg::kParamDiagnostics, 0);
    // The tables and port arrays have fixed sizes: larger counts would index
    // past them.
    if (num_shd_int > NUM_INTERRUPTS) {
        printMessage(kSeverityWarning, msg::kClamped, msg::kParamNumShdInt, num_shd_int, NUM_INTERRUPTS);
        num_shd_int = NUM_INTERRUPTS;
    }
    if (num_ici > kIcis) {
        printMessage(kSeverityWarning, msg::kClamped, msg::kParamNumIci, num_ici, kIcis);
        num_ici = kIcis;
    }
}

void Interrupt_Router::createRegisters()
{
    INT_RTR_CAP = std::make_unique<RouterRegister>(lde_lvl, ZimpaNS::ReadOnly, msg::kIntRtrCap);
    INT_RTR_CFG =
        std::make_unique<RouterRegister>((num_ici - 1) << 16 | (num_shd_int - 1), ZimpaNS::ReadOnly, msg::kIntRtrCfg);
    for (IdRow const& row : kIdRegisters)
        idRegisters_.push_back(std::make_unique<RouterRegister>(row.value, ZimpaNS::ReadOnly, row.name));
    makeArray(SHD_INT_INFO, 0xF, ZimpaNS::ReadOnly, msg::kShdIntInfo);
    makeArray(SHD_INT_CFG, 0xF, ZimpaNS::ReadWrite, msg::kShdIntCfg);
    makeArray(SHD_INT_LCTRL, 0, ZimpaNS::ReadWrite, msg::kShdIntLctrl);
}

void Interrupt_Router::publishPorts()
{
    publishPort(msg::kPortBus, &wendra_s);
    publishPort(msg::kPortReset, &reset_signal);
    reset_signal.setValue.bindMember<&Interrupt_Router::resetRouter>(this);
    publishPort(msg::kPortTamper, &tamper_interrupt);
    publishPort(msg::kPortLockdown, &lockdown);
    lockdown.setValue.bindMember<&Interrupt_Router::lockdownChanged>(this);
    zg::publishPortArray(this, msg::kPortSharedInterrupt, shared_interrupt, NUM_INTERRUPTS);
    for (std::uint32_t j = 0; j < num_shd_int; ++j) {
        inputBindings_[j] = {this, j};
        shared_interrupt[j].setValue.bind(&inputBindings_[j], [](void* context, zg::Signal::State state) {
            auto const* binding = static_cast<InputBinding*>(context);
            binding->router->setOutInterrupts(binding->index, state);
        });
    }
    for (std::uint32_t i = 0; i < kIcis; ++i)
        zg::publishPortArray(this, msg::kPortOutPrefix + std::to_string(i), out_interrupts[i], kOutputsPerIci);
}

void Interrupt_Router::resetRouter(zg::Signal::State state)
{
    if (state != zg::Signal::Set)
        return;
    violationPending = false;
    zg::driveIfConnected(tamper_interrupt, zg::Signal::Clear);
    for (RouterRegister* reg :
         {&INT_RTR_CTRL, &LD_CTRL, &SHD_INT_SEL, &INT_RTR_TMP_ST, INT_RTR_CAP.get(), INT_RTR_CFG.get()})
        reg->reset();
    for (auto* array : {&idRegisters_, &SHD_INT_INFO, &SHD_INT_CFG, &SHD_INT_LCTRL}) {
        for (auto& reg : *array)
            reg->reset();
    }
    loadRouteList(ici_dst, SHD_INT_INFO);
    loadRouteList(ici_en, SHD_INT_CFG);
}

void Interrupt_Router::lockdownChanged(zg::Signal::State state)
{
    lockdownInput_ = state == zg::Signal::Set;
    LD_CTRL.store((LD_CTRL.peek() & ~4u) | (lockdownInput_ ? 4u : 0u));
}

void Interrupt_Router::loadRouteList(std::string const& text, std::vector<std::unique_ptr<RouterRegister>>& array)
{
    std::uint32_t values[NUM_INTERRUPTS];
    std::size_t const count = readRouteList(text, values, NUM_INTERRUPTS);
    if (count > NUM_INTERRUPTS) {
        message(msg::kRouteListTooLong, kSeverityWarning);
        return;
    }
    for (std::size_t k = 0; k < count; ++k)
        array[k]->store(values[k]);
}

void Interrupt_Router::setOutInterrupts(std::uint32_t index, zg::Signal::State state)
{
    std::uint32_t const route = SHD_INT_INFO[index]->peek() & SHD_INT_CFG[index]->peek();
    bool const hasOutputs = index < kOutputsPerIci;
    if (diagnostics > 3) {
        for (std::uint32_t i = 0; i < num_ici; ++i) {
            std::printf(msg::kRouteDiagnostic, i, index, route, state == zg::Signal::Set ? msg::kSet : msg::kClear);
            std::fflush(stdout);
            if ((route >> i & 1) != 0 && hasOutputs)
                zg::driveIfConnected(out_interrupts[i][index], state);
        }
        return;
    }
    if (!hasOutputs)
        return;
    // Only the set bits below num_ici (at most 16) are visited. An output
    // nothing is connected to ignores the call (its default binding).
    for (std::uint32_t bits = route & ((1u << num_ici) - 1); bits != 0; bits &= bits - 1)
        out_interrupts[__builtin_ctz(bits)][index].setValue(state);
}

}  // namespace Interrupt_Router_NS
