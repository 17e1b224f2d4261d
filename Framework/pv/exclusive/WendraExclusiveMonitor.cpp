/*
 * Places an inner bus mapper between the slave and the master bus port and lets the engine act on
 * the remap requests that the mapper raises. The parameters become one settings block at
 * construction; the constructor then wires the ports, builds the view, builds the engine and links
 * the two. At run time, control comes in through the mapper's control port or the component's
 * reset, goes to the engine, and returns through the cleared callbacks, which pulse a signal.
 */
#include "Framework/pv/exclusive/WendraExclusiveMonitor.h"

#include "Framework/pv/exclusive/ExclusiveMonitorCheckpointInterface.h"
#include "Framework/pv/exclusive/ExclusiveMonitorImpl.h"
#include "Framework/pv/exclusive/Messages.h"
#include "Framework/pv/exclusive/WendraExclusiveMonitorVOKA.h"
#include "Framework/pv/mapper/RemapRequest.h"
#include "Framework/pv/mapper/WendraMapperFactory.h"
#include "Framework/pv/routing/BusLibraryTables.h"
#include "Framework/trace/sources/ComponentTrace.h"
#include "Framework/zg/interfaces/SimulationContext.h"
#include "Framework/zg/parameters/Params.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace pv {

namespace {

namespace text = msg::exclusive;

/// Positions of the parameters in the type's target-info entry.
enum Parameter : std::uint32_t
{
    EnableComponent = 0,
    NumberOfMonitors = 1,
    Log2GranuleSize = 2,
    MatchAccessWidth = 3,
    MonitorNonExclStores = 4,
    ClearOnAtomicFromSameMaster = 5,
    MatchSecureState = 6,
    ShareabilityDomain = 7,
    ApplyAccessWidthCriteriaToNonExclStores = 8,
    ClearOnStrexAddressMismatch = 9,
    MonitorAccessLevel = 10,
};

// The enumerator is used directly as an array index, so its numbers must match the order of the
// entry's parameter table.
vexal::VOKAParameterInfo_t const& info(Parameter parameter)
{
    return exclusiveMonitorTargetInfoEntry().parameterInfos[parameter];
}

std::int64_t number(zg::Params const& params, Parameter parameter)
{
    // The table's default is placed in the variable before the lookup, so it is what remains if
    // the lookup stores nothing.
    std::int64_t value = info(parameter).defaultValue;
    zg::Params::ConstEntry(params, info(parameter).name).getInt64(value);
    return value;
}

std::uint8_t flag(zg::Params const& params, Parameter parameter)
{
    bool value = info(parameter).defaultValue != 0;
    zg::Params::ConstEntry(params, info(parameter).name).getBool(value);
    return value ? 1 : 0;
}

/// The component's own name: its instance name after the last ':'.
std::string leafName(std::string const& instanceName)
{
    // For "a:b:mon" the last colon is at index 3, so the result is "mon". A name that ends in ':'
    // gives an empty string.
    std::size_t const colon = instanceName.rfind(':');
    return colon == std::string::npos ? instanceName : instanceName.substr(colon + 1);
}

}  // namespace

ExclusiveMonitor::Settings WendraExclusiveMonitor::readSettings(zg::Params const& params)
{
    ExclusiveMonitor::Settings settings;
    std::int64_t const monitors = number(params, NumberOfMonitors);
    // Zero marks a value outside the range, and the constructor tests for it. Without the range
    // check, 4294967297 would be cast to 1 and pass as a valid count.
    settings.numberOfMonitors = monitors >= 1 && monitors <= 0xFFFFFFFF ? static_cast<std::uint32_t>(monitors) : 0;
    settings.matchSecureState = flag(params, MatchSecureState);
    settings.matchAccessWidth = flag(params, MatchAccessWidth);
    settings.applyAccessWidthCriteriaToNonExclStores = flag(params, ApplyAccessWidthCriteriaToNonExclStores);
    // This is the one clearing rule that no parameter controls: it is on for every instance.
    settings.clearOnExclusiveStoreSuccess = 1;
    settings.clearOnExclusiveStoreAddressMismatch = flag(params, ClearOnStrexAddressMismatch);
    settings.clearOnStoreFromSameMaster = flag(params, MonitorNonExclStores);
    settings.clearOnAtomicFromSameMaster = flag(params, ClearOnAtomicFromSameMaster);
    std::int64_t const log2 = number(params, Log2GranuleSize);
    // Clamped to 0 through 64, so -3 becomes 0 and 70 becomes 64. The constructor gives 64 its own
    // treatment when it works out the granule size.
    settings.log2GranuleSize = static_cast<std::int32_t>(log2 < 0 ? 0 : (log2 > 64 ? 64 : log2));
    settings.granuleMask = ExclusiveMonitor::Settings::maskFor(settings.log2GranuleSize);
    settings.shareabilityDomain = static_cast<std::int32_t>(number(params, ShareabilityDomain));
    std::int64_t const level = number(params, MonitorAccessLevel);
    // Only 1 and 2 are kept; any other level, negative ones included, becomes 0.
    settings.accessLevel = level == 1 || level == 2 ? static_cast<std::int32_t>(level) : 0;
    return settings;
}

WendraExclusiveMonitor::WendraExclusiveMonitor(std::string const& instanceName, zg::SimulationContext* context,
                                               zg::Params const& params)
    : zg::Component(instanceName, context), wendra_s_(0), wendra_m_(0)
{
    WendraModifierFactory* factory = WendraModifierFactory::create();
    mapper_ = factory->instantiate(makeChildName(text::kInnerMapperName), context, zg::Params());
    // Gives back the reference obtained from create. The mapper stays with this component as its
    // bus slave, so the factory is not needed again.
    factory->dereference();
    addBusSlave(mapper_);

    publishPort(text::kSlavePort, &wendra_s_);
    publishPort(text::kMasterPort, &wendra_m_);
    publishPort(text::kClearedPort, &excl_cleared_);

    // Both handlers use engine_, which is created further down, so neither a remap nor a reset may
    // arrive before the engine exists.
    control_.remap.bindMember<&WendraExclusiveMonitor::remap>(this);
    getControlPort().reset.bind(this, [](void* self, int) { static_cast<WendraExclusiveMonitor*>(self)->reset(); });

    zg::Port::connectToWithResult(&wendra_s_, mapper_->getPort(text::kSlavePort));
    zg::Port::connectToWithResult(mapper_->getPort(text::kMasterPort), &wendra_m_);
    zg::Port::connectToWithResult(mapper_->getPort(text::kMapperControlPort), &control_);

    ExclusiveMonitor::Settings const settings = readSettings(params);
    enabled_ = flag(params, EnableComponent);
    // Zero is the out-of-range mark set by readSettings. The message shows the parameter's own
    // text, because the number the user gave is already lost from the settings.
    if (settings.numberOfMonitors == 0) {
        std::string value;
        zg::Params::ConstEntry(params, info(NumberOfMonitors).name).getString(value);
        printMessage(kSeverityFatal, text::kBadNumberOfMonitors, value.c_str());
        // The engine cannot exist without monitors: stop even when the
        // message receiver returns.
        std::abort();
    }

    // Shifting a 64-bit value by 64 is undefined in C++, so that size is passed as 0, which the
    // view takes as the whole address space. A log2 of 6 gives 64 bytes.
    std::uint64_t const granule = settings.log2GranuleSize >= 64 ? 0 : std::uint64_t(1) << settings.log2GranuleSize;
    view_ = std::make_unique<WendraExclusiveMonitorVOKA>(
        leafName(instanceName), context != nullptr ? context->getExecutionComponent() : nullptr,
        static_cast<std::int32_t>(settings.numberOfMonitors), granule);

    // The view has to exist before this point, because the engine is handed the view for its
    // checkpoint interface and the view's component trace for its trace sources.
    engine_ = std::make_unique<ExclusiveMonitor::Impl>(settings, this);
    view_->setCheckpointInterface(engine_->getCheckpointInterface(view_.get()));
    view_->setDebugInterface(engine_.get());
    engine_->addTraceSources(&view_->getComponentTrace());

    zg::TargetInfoEntry const& entry = exclusiveMonitorTargetInfoEntry();
    view_->setupParameters(entry.parameterInfos, entry.parameterCount, params);
    std::uint32_t revision = 0;
    // Registered last, when the view already has its checkpoint, debug interface and parameters.
    registerVOKAInterface("", view_->ObtainInterface(vexal::VOKA::IFNAME(), 0, &revision));
}

WendraExclusiveMonitor::~WendraExclusiveMonitor()
{
    // Withdrawn before anything is destroyed, so that the view is not offered through this
    // component while its parts go away.
    unregisterVOKAInterface("");
    // The engine first: its snoopers leave the channels they observe and it
    // points at trace sources that the view's component trace owns.
    engine_.reset();
    excl_cleared_.disconnectAll();
    wendra_m_.disconnectAll();
    wendra_s_.disconnectAll();
    control_.disconnectAll();
    view_.reset();
}

void WendraExclusiveMonitor::exclusiveCleared(std::uint32_t masterId, std::uint64_t address,
                                              std::int32_t log2GranuleSize, bool nonSecure, bool nse)
{
    (void)masterId;
    (void)address;
    (void)log2GranuleSize;
    (void)nonSecure;
    (void)nse;
    // Setting and clearing at once makes one pulse per call, so two cleared reservations give two
    // pulses and not one long level. The signal carries none of the arguments.
    excl_cleared_.setValue(zg::Signal::Set);
    excl_cleared_.setValue(zg::Signal::Clear);
}

void WendraExclusiveMonitor::exclusiveClearedOther(std::uint32_t masterId, std::uint64_t address,
                                                   std::int32_t log2GranuleSize, bool nonSecure, bool nse)
{
    // Both callbacks end in the same pulse, so a listener on the signal cannot tell them apart.
    exclusiveCleared(masterId, address, log2GranuleSize, nonSecure, nse);
}

unsigned WendraExclusiveMonitor::remap(RemapRequest& request)
{
    if (request.passThroughHint != 0)
        request.noTranslation = 1;
    // The settings are fixed at construction: what an access gets depends on
    // its attributes and direction only (a watched one gets its observers
    // attached, so it is never answered without asking).
    request.sameForEqualAttributes = 1;
    // With the component disabled, the engine does not see the request, but route 0 is still
    // returned and the access goes on unmonitored.
    if (enabled_ != 0)
        engine_->remap(request);
    return 0;
}

void WendraExclusiveMonitor::reset()
{
    engine_->resetAll();
}

}  // namespace pv
