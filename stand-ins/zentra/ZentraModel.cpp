#include "stand-ins/zentra/ZentraModel.h"

#include "Framework/pv/masters/BusMasterFactory.h"
#include "Framework/pv/masters/TransactionMasterControl.h"
#include "Framework/pv/memory/BusSlave.h"
#include "Framework/pv/memory/BusSlaveFactory.h"
#include "Framework/scheduler/clocks/ClockTimer64Impl.h"
#include "Framework/zg/interfaces/SimulationContext.h"
#include "Framework/zg/interfaces/VOKA.h"
#include "Framework/zg/parameters/Params.h"
#include "stand-ins/zentra/Messages.h"
#include "stand-ins/zentra/RecordedEvents.h"

#include <cstring>
#include <map>

namespace zentra_standin {

namespace {

// The cluster's core that reports the realm management extension.
constexpr std::uint32_t kRmeCore = 1;

}  // namespace

/// The model's one clock timer: re-armed for kSliceCycles at each expiry
/// while a core wants slices, otherwise up to the next multiple of
/// kRestingSliceCycles of the count. It expires
/// after exactly the cycles it was armed with while the clock keeps its
/// rate.
class ZentraModel::SliceTimer final : public zg::ClockTimer64_Impl
{
public:
    SliceTimer(ZentraModel& model, zg::v1_scheduler::SchedulerInterfaceForComponents& scheduler)
        : zg::ClockTimer64_Impl(model.getName() + "." + zentra_msg::kSliceTimer, scheduler), model_(model)
    {
    }

    std::uint64_t signalOwner() override
    {
        bool const wanted = model_.reportSlices();
        model_.resting_ = !wanted;
        model_.sliceInterval_ = wanted ? kSliceCycles : kRestingSliceCycles - model_.sliceCount_ % kRestingSliceCycles;
        return model_.sliceInterval_;
    }

    /// Another clock counts from elsewhere, and at a new rate the timer
    /// carries the cycles still to come over in scheduler time, which may
    /// round: the next slice reads the clock.
    void notifyFrequencyChanged(zg::v1_scheduler::FrequencySource* source) override
    {
        zg::ClockTimer64_Impl::notifyFrequencyChanged(source);
        model_.sliceCountKnown_ = false;
    }

private:
    ZentraModel& model_;
};

ModelTargetInfo const& ModelTargetInfo::of(ModelDescription const& model)
{
    // Built on the elaborating thread; never freed, as the records they hold
    // are handed to the platform's factories.
    static auto* const infos = new std::map<ModelDescription const*, ModelTargetInfo*>;
    auto found = infos->find(&model);
    if (found == infos->end())
        found = infos->emplace(&model, new ModelTargetInfo(model)).first;
    return *found->second;
}

ModelTargetInfo::ModelTargetInfo(ModelDescription const& model)
    : coreTargetName_(std::string(model.targetName) + zentra_msg::kCoreTargetSuffix)
{
    for (std::size_t i = 0; i < model.parameterCount; ++i) {
        ParameterRow const& row = model.parameters[i];
        parameters_.emplace_back(row.id, row.name, row.type, row.description, row.runTime ? 1u : 0u, row.minValue,
                                 row.maxValue, row.defaultValue, row.defaultText);
    }
    parameters_.emplace_back();
    bool const modelIsCore = model.cores == 1;
    targets_.push_back(std::make_unique<vexal::VOKATargetInfo_t>(
        0, model.targetName, "", zentra_msg::kVersion, model.description, modelIsCore ? "Core" : "Peripheral",
        static_cast<std::uint32_t>(model.parameterCount), modelIsCore, 1, "", 0, "", false));
    zg::TargetInfoEntry own;
    own.targetInfo = targets_.back().get();
    own.parameterCount = static_cast<std::uint32_t>(model.parameterCount);
    own.parameterInfos = parameters_.data();
    entries_.push_back(own);
    for (std::uint32_t core = 0; model.cores > 1 && core < model.cores; ++core) {
        std::string const name = "cpu" + std::to_string(core);
        targets_.push_back(std::make_unique<vexal::VOKATargetInfo_t>(core + 1, coreTargetName_.c_str(), name.c_str(),
                                                                     zentra_msg::kVersion, zentra_msg::kCoreDescription,
                                                                     "Core", 0, true, 1, "", 0, "", false));
        zg::TargetInfoEntry entry;
        entry.targetInfo = targets_.back().get();
        entry.parameterInfos = &parameters_.back();
        entry.instancePath = name;
        entries_.push_back(entry);
    }
}

ZentraModel::ZentraModel(std::string const& instanceName, zg::SimulationContext* context, zg::Params const& params,
                         ModelDescription const& model)
    : zg::ComponentWithSchedulerAccess(instanceName, context)
{
    for (std::size_t i = 0; i < model.portCount; ++i) {
        PortRow const& row = model.ports[i];
        if (row.count == 0) {
            publishPort(row.name, makePort(row, row.name));
            continue;
        }
        for (std::uint32_t index = 0; index < row.count; ++index)
            publishIndexedPeerPort(row.name, index,
                                   makePort(row, std::string(row.name) + "[" + std::to_string(index) + "]"));
    }
    for (std::unique_ptr<zg::Port> const& port : ports_) {
        if (auto* const bus = dynamic_cast<pv::Bus*>(port.get())) {
            if (model.cores == 0)
                attachSlave(*bus, context);
            else
                attachMaster(*bus, context);
        }
    }

    zg::ComponentBase* const engine = context != nullptr ? context->getExecutionComponent() : nullptr;
    ModelTargetInfo const& info = ModelTargetInfo::of(model);
    TraceKind const coreKind = model.addressBits == 64 ? kTraceCoreA64 : kTraceCoreM;
    if (model.cores == 1) {
        cores_.push_back(std::make_unique<ZentraCore>(getName(), engine, *this, model.targetName, model.addressBits,
                                                      getSchedulerInterfaceOrNull(), coreKind));
    } else {
        ownView_ = std::make_unique<tq::VOKAInterface>(getName(), engine);
        vexal::copyVOKAText(ownView_->targetFeatures().targetName, model.targetName);
        vexal::copyVOKAText(ownView_->targetFeatures().targetVersion, zentra_msg::kVersion);
        for (std::uint32_t core = 0; core < model.cores; ++core) {
            // The second core of a cluster reports the realm management
            // extension, so that a tracer sees cores that differ.
            std::uint32_t const features = core == kRmeCore ? kFeatureHasRme : 0;
            cores_.push_back(std::make_unique<ZentraCore>(getName() + ".cpu" + std::to_string(core), engine, *this,
                                                          info.coreTargetName().c_str(), model.addressBits,
                                                          getSchedulerInterfaceOrNull(), coreKind, features));
        }
    }
    // After the cores' own groups: the recorder's group brings its callbacks.
    inputs_.describe(view());
    zg::TargetInfoEntry const& own = info.entries().front();
    view().setupParameters(own.parameterInfos, own.parameterCount, params);
    std::uint32_t revision = 0;
    registerVOKAInterface("", view().ObtainInterface(vexal::VOKA::IFNAME(), 0, &revision));
    for (std::uint32_t core = 0; ownView_ && core < cores_.size(); ++core)
        registerVOKAInterface("cpu" + std::to_string(core),
                              cores_[core]->ObtainInterface(vexal::VOKA::IFNAME(), 0, &revision));
    describeTrace(model);
    RecordedEvents::modelAdded(this);
    if (clock_ != nullptr && !cores_.empty() && getSchedulerInterfaceOrNull() != nullptr) {
        sliceTimer_ = std::make_unique<SliceTimer>(*this, *getSchedulerInterfaceOrNull());
        clock_->setClock.bindMember<&ZentraModel::setClock>(this);
    }
}

void ZentraModel::describeTrace(ModelDescription const& model)
{
    traceList_.add("", &view().getComponentTrace());
    std::size_t count = 0;
    TraceComponentRow const* rows = nullptr;
    if (model.cores > 1)
        rows = clusterComponents(&count);
    else if (model.cores == 0)
        rows = interruptControllerComponents(&count);
    // Per-core rows first, core by core, then the shared ones.
    for (std::uint32_t core = 0; core < model.cores; ++core) {
        for (std::size_t i = 0; i < count; ++i) {
            if (rows[i].perCore)
                addSubComponent("cpu" + std::to_string(core) + "." + rows[i].path, rows[i]);
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (!rows[i].perCore)
            addSubComponent(rows[i].path, rows[i]);
    }
    view().registerInterface(ModelTraceList::IFNAME(), ModelTraceList::IFREVISION(), &traceList_);
}

void ZentraModel::addSubComponent(std::string const& path, TraceComponentRow const& row)
{
    subTraces_.push_back(std::make_unique<SubComponentTrace>(row.kind));
    SubComponentTrace& trace = *subTraces_.back();
    if (TableSource* const info = trace.sources().find(zentra_msg::kCacheInfoSource)) {
        auto type = std::make_unique<TraceValue>();
        type->integer = row.cacheType;
        info->setState(type.get());
        cacheTypes_.push_back(std::move(type));
    }
    traceList_.add(path, &trace);
}

void ZentraModel::setClock(zg::v1_scheduler::FrequencySource* source)
{
    sliceTimer_->setClock(source);
    clocked_ = source != nullptr;
    if (clocked_ && !sliceTimer_->isSet()) {
        sliceTimer_->set(kSliceCycles);
        resting_ = false;
    }
}

void ZentraModel::sliceConsumersChanged()
{
    // Inside a slice the timer re-arms itself from what reportSlices answers.
    if (!sliceTimer_ || !clocked_ || inSlice_ || !resting_)
        return;
    bool wanted = false;
    for (std::unique_ptr<ZentraCore> const& core : cores_)
        wanted = wanted || core->wantsSlices();
    if (!wanted)
        return;
    // Every slice reports to every core: the first core's last slice is the
    // model's, a point of the grid.
    std::uint64_t const now = cycles();
    std::uint64_t const last = cores_.front()->reported();
    std::uint64_t const skipped = now >= last ? last + (now - last) / kSliceCycles * kSliceCycles : now;
    for (std::unique_ptr<ZentraCore> const& core : cores_)
        core->skipSlicesTo(skipped);
    sliceTimer_->set(skipped + kSliceCycles - now);
    sliceCount_ = now;
    sliceInterval_ = skipped + kSliceCycles - now;
    sliceCountKnown_ = true;
    resting_ = false;
}

void ZentraModel::listTracedComponents(std::map<std::string, ComponentSources const*>* components) const
{
    for (std::unique_ptr<ZentraCore> const& core : cores_)
        (*components)[core->getInstanceName()] = &core->traceSources();
    std::string const prefix = getName() + ".";
    // The first entry is the view's own trace.
    for (std::size_t i = 0; i < subTraces_.size(); ++i)
        (*components)[prefix + traceList_.pathAt(i + 1)] = &subTraces_[i]->sources();
}

bool ZentraModel::reportSlices()
{
    inSlice_ = true;
    RecordedEvents::loadOnce();
    // The cores share the model's clock. Its count, a conversion of the
    // scheduler's time through the clock tree, is read only where the timer
    // began counting (the clock came or changed its rate); from there each
    // slice counts forward by the cycles the timer was armed with.
    std::uint64_t const now = sliceCountKnown_ ? sliceCount_ + sliceInterval_ : cycles();
    sliceCount_ = now;
    sliceCountKnown_ = true;
    bool wanted = false;
    for (std::unique_ptr<ZentraCore> const& core : cores_) {
        core->reportSlice(now);
        wanted = wanted || core->wantsSlices();
    }
    inSlice_ = false;
    return wanted;
}

ZentraModel::~ZentraModel()
{
    sliceTimer_.reset();
    RecordedEvents::modelRemoved(this);
    view().unregisterInterface(ModelTraceList::IFNAME());
    unregisterVOKAInterface("");
    for (std::uint32_t core = 0; ownView_ && core < cores_.size(); ++core)
        unregisterVOKAInterface("cpu" + std::to_string(core));
    for (std::unique_ptr<zg::Port> const& port : ports_)
        port->disconnectAll();
    cores_.clear();
    ownView_.reset();
}

tq::VOKAInterface& ZentraModel::view()
{
    if (ownView_)
        return *ownView_;
    return *cores_.front();
}

zg::Port* ZentraModel::makePort(PortRow const& row, std::string const& name)
{
    using namespace Meridan_NMS;
    switch (row.kind) {
    case PortKind::Signal: {
        auto port = std::make_unique<Signal_63>();
        port->setValue.bindMember<&InputRecord::recordSignal>(&inputs_.add(name, 32));
        ports_.push_back(std::move(port));
        break;
    }
    case PortKind::ClockSignal: {
        auto port = std::make_unique<ClockSignal_63>();
        if (clock_ == nullptr && std::strcmp(row.name, zentra_msg::kPortClock) == 0)
            clock_ = port.get();
        ports_.push_back(std::move(port));
        break;
    }
    case PortKind::InstructionCount: {
        auto port = std::make_unique<InstructionCount_63>();
        port->getValue.bindMember<&ZentraModel::instructionCount>(this);
        port->getRunState.bindMember<&ZentraModel::runState>(this);
        ports_.push_back(std::move(port));
        break;
    }
    case PortKind::Value: {
        auto port = std::make_unique<Value_63>();
        port->setValue.bindMember<&InputRecord::recordValue>(&inputs_.add(name, 32));
        ports_.push_back(std::move(port));
        break;
    }
    case PortKind::Value64: {
        auto port = std::make_unique<Value_64_63>();
        port->setValue.bindMember<&InputRecord::recordValue64>(&inputs_.add(name, 64));
        ports_.push_back(std::move(port));
        break;
    }
    case PortKind::CounterInterface: {
        auto port = std::make_unique<CounterInterface_63>();
        port->signalUpdate.bindMember<&ZentraModel::ignoreCounterUpdate>(this);
        port->setEnabled.bindMember<&ZentraModel::ignoreCounterEnable>(this);
        ports_.push_back(std::move(port));
        break;
    }
    case PortKind::WendraMaster:
    case PortKind::WendraSlave:
        ports_.push_back(std::make_unique<pv::Bus>());
        break;
    }
    return ports_.back().get();
}

void ZentraModel::attachMaster(pv::Bus& port, zg::SimulationContext* context)
{
    namespace msg = zentra_msg;
    pv::BusMasterFactory* const factory = pv::BusMasterFactory::create();
    zg::ComponentBase* const master = factory->instantiate(makeChildName(msg::kMasterSuffix), context, zg::Params());
    factory->dereference();
    addBusSlave(master);
    zg::Port::connectToWithResult(master->getPort(msg::kPortMasterBus), &port);
    pv::TransactionMasterControl control;
    zg::Port::connectToWithResult(&control, master->getPort(msg::kPortMasterControl));
    generator_ = control.createTransactionGenerator();
}

void ZentraModel::attachSlave(pv::Bus& port, zg::SimulationContext* context)
{
    pv::BusSlave* const slave = pv::createBusSlave(makeChildName(zentra_msg::kSlaveSuffix), context, 0, 3);
    addBusSlave(slave);
    zg::Port::connectToWithResult(&port, &slave->wendra_s);
    device_.read.bindMember<&ZentraModel::readZeros>(this);
    device_.debugRead.bindMember<&ZentraModel::readZeros>(this);
    device_.write.bindMember<&ZentraModel::ignoreWrite>(this);
    device_.debugWrite.bindMember<&ZentraModel::ignoreWrite>(this);
    zg::Port::connectToWithResult(&slave->device, &device_);
}

pv::Tx_Result ZentraModel::readZeros(pv::ReadTransaction transaction)
{
    if (transaction.data != nullptr && transaction.widthLog2 < 8)
        std::memset(transaction.data, 0, (std::size_t{1} << transaction.widthLog2) * transaction.beats);
    return pv::Tx_Result(1);
}

pv::Tx_Result ZentraModel::ignoreWrite(pv::WriteTransaction)
{
    return pv::Tx_Result(1);
}

std::uint64_t ZentraModel::cycles()
{
    if (clock_ == nullptr || !clock_->currentTicks.reachesImplementation())
        return 0;
    return clock_->currentTicks();
}

double ZentraModel::rateInHz()
{
    if (clock_ == nullptr || !clock_->rateInHz.reachesImplementation())
        return 0;
    return clock_->rateInHz();
}

}  // namespace zentra_standin
