/*
 * Turns one component's VOKA, trace and checkpoint interfaces into the contents of a Tavi
 * instance. The constructor obtains the interfaces and runs the publish steps that apply, so which
 * pointers came back null decides what the instance offers. The listing methods differ only in the
 * call they make and share readInChunks for the paging. Later checkpoint requests arrive through
 * the delegates bound in the constructor, and both directions end in runCheckpoint.
 */
#include "Framework/tavi/adapter/VOKATaviComponentAdapter.h"

#include "Framework/tavi/adapter/CheckpointRunner.h"
#include "Framework/tavi/adapter/Messages.h"
#include "Framework/tavi/adapter/VOKAText.h"
#include "Framework/tavi/instance/TaviInstance.h"
#include "Framework/tavi/instance/TaviInstanceAddOns.h"
#include "Framework/tavi/instance/TaviInstanceCheckpoint.h"
#include "Framework/trace/sources/RuvoTrace.h"
#include "Framework/zg/interfaces/CheckpointInterface.h"
#include "Framework/zg/interfaces/VOKASimulation.h"
#include "Framework/zg/scheduler/SchedulerInterfaceForComponents.h"

#include <algorithm>
#include <string>

namespace {

// Serves as page size, growth step of the buffer and mark of a full page; readInChunks relies on
// all three being the same number.
constexpr uint32_t kChunk = 100;

// Null in, null out. The cast is unchecked, so T has to be the very type that `name` and
// `revision` denote.
template <class T>
T* obtain(vexal::Plexon* object, char const* name, uint32_t revision)
{
    return object ? static_cast<T*>(object->ObtainInterface(name, revision, nullptr)) : nullptr;
}

// Every record of one kind: `call(start, count, records, delivered)` is one
// VOKA listing call.
template <class Record, class Call>
std::vector<Record> readInChunks(Call call)
{
    std::vector<Record> records(kChunk);
    uint32_t read = 0;
    for (;;) {
        // Makes room for a whole page behind the records kept so far. Resizing may move the
        // buffer, which is why the output pointer is computed afresh for each call.
        records.resize(read + kChunk);
        uint32_t delivered = 0;
        vexal::VOKAReturn_t const status = call(read, kChunk, records.data() + read, &delivered);
        // Clamped because `read` must not pass the space handed out: a call claiming 130 of 100
        // records adds 100, and the mismatch then ends the loop.
        read += std::min(delivered, kChunk);
        // 250 records take calls at 0, 100 and 200, the last delivering 50. A total of exactly 200
        // also takes three calls, as only the empty third page shows the end.
        if (status != vexal::VOKA_STATUS_OK || delivered != kChunk)
            break;
    }
    // Cuts off the unfilled rest of the last page, so 250 records read into room for 300 come back
    // as 250.
    records.resize(read);
    return records;
}

}  // namespace

// An object without a VOKA interface leaves target_ null and skips registers, parameters, memory
// and checkpoint; its trace sources, description and scheduler pointer are still published when
// present.
VOKATaviComponentAdapter::VOKATaviComponentAdapter(tavi::q0lyn::TaviInstance* instance, vexal::Plexon* object,
                                                   zg::v1_scheduler::SchedulerInterfaceForComponents* scheduler,
                                                   vexal::VOKATargetInfo_t const* targetInfo)
    : target_(obtain<vexal::VOKA>(object, vexal::VOKA::IFNAME(), 0)),
      trace_(obtain<RUVO::v1::ComponentTraceInterface>(object, "ComponentTraceInterface1", 2)), instance_(instance),
      scheduler_(scheduler)
{
    if (target_) {
        publishRegisters();
        publishParameters();
        if (targetInfo != nullptr && targetInfo->executesSoftware != 0)
            publishInstructionCounter();
        publishMemorySpaces();
        checkpoint_ = obtain<cp::CheckpointInterface>(object, cp::CheckpointInterface::IFNAME(), 0);
        if (checkpoint_) {
            tavi::q0lyn::TaviInstanceCheckpoint* addOn = instance_->getAddOns()->getCheckpointAddOn();
            // The delegates hold a bare `this`, so a checkpoint request that arrived after the
            // adapter's destruction would call into freed memory.
            addOn->setSaveDelegate(tavi::q0lyn::TaviInstanceCheckpoint::SaveDelegate::bind<
                                   VOKATaviComponentAdapter, &VOKATaviComponentAdapter::saveCheckpoint>(this));
            addOn->setRestoreDelegate(tavi::q0lyn::TaviInstanceCheckpoint::RestoreDelegate::bind<
                                      VOKATaviComponentAdapter, &VOKATaviComponentAdapter::restoreCheckpoint>(this));
        }
    }
    // Stands outside the target_ branch because the description comes from the caller's record and
    // needs no call to the component.
    if (targetInfo)
        publishInstanceProperties(*targetInfo);
    if (trace_)
        publishTraceSources();
    if (scheduler_)
        instance_->publishCppInterface(tavi::msg::adapter::kSchedulerHostPointer, scheduler_,
                                       tavi::msg::adapter::kSchedulerHostPointerDescription);
    // Set last, so an exception from a publish step leaves the instance unmarked.
    instance_->vokaAdapted = true;
}

VOKATaviComponentAdapter::~VOKATaviComponentAdapter() = default;

std::vector<vexal::VOKATargetInfo_t> VOKATaviComponentAdapter::readAllTargetInfos(vexal::VOKASimulation* simulation)
{
    return readInChunks<vexal::VOKATargetInfo_t>([simulation](uint32_t start, uint32_t count, auto* out, uint32_t* n) {
        // GetTargetInfos takes the record array before the delivered count, the VOKA listings
        // below take them the other way round; the lambdas hide this from readInChunks.
        return simulation->GetTargetInfos(start, count, out, n);
    });
}

// Like the other non-static listings it dereferences target_ unchecked, so it may be called only
// for a component with a VOKA interface.
std::vector<vexal::VOKAParameterInfo_t> VOKATaviComponentAdapter::readAllParameters()
{
    return readInChunks<vexal::VOKAParameterInfo_t>([this](uint32_t start, uint32_t count, auto* out, uint32_t* n) {
        return target_->VOKAGetParameters(start, count, n, out);
    });
}

std::vector<vexal::VOKARegGroup_t> VOKATaviComponentAdapter::readAllRegisterGroups()
{
    return readInChunks<vexal::VOKARegGroup_t>([this](uint32_t start, uint32_t count, auto* out, uint32_t* n) {
        return target_->VOKARegGetGroups(start, count, n, out);
    });
}

std::vector<vexal::VOKARegInfo_t> VOKATaviComponentAdapter::readAllRegisters(uint32_t groupId)
{
    return readInChunks<vexal::VOKARegInfo_t>([this, groupId](uint32_t start, uint32_t count, auto* out, uint32_t* n) {
        return target_->VOKARegGetMap(groupId, start, count, n, out);
    });
}

std::vector<vexal::VOKAMemSpaceInfo_t> VOKATaviComponentAdapter::readAllMemorySpaces()
{
    return readInChunks<vexal::VOKAMemSpaceInfo_t>([this](uint32_t start, uint32_t count, auto* out, uint32_t* n) {
        return target_->VOKAMemGetSpaces(start, count, n, out);
    });
}

std::vector<vexal::VOKAMemBlockInfo_t> VOKATaviComponentAdapter::readAllMemoryBlocks(uint32_t spaceId)
{
    return readInChunks<vexal::VOKAMemBlockInfo_t>(
        [this, spaceId](uint32_t start, uint32_t count, auto* out, uint32_t* n) {
            return target_->VOKAMemGetBlocks(spaceId, start, count, n, out);
        });
}

void VOKATaviComponentAdapter::publishInstanceProperties(vexal::VOKATargetInfo_t const& info)
{
    namespace text = tavi::msg::adapter;
    using tavi::q0lyn::TaviValue;
    // A reference to the instance's own map: entries under these keys are overwritten, others
    // stay.
    tavi::q0lyn::TaviValueMap& properties = instance_->properties;
    properties[text::kPropertyComponentName] = TaviValue::makeString(tavi::adapter::vokaText(info.targetName));
    properties[text::kPropertyVersion] = TaviValue::makeString(tavi::adapter::vokaText(info.version));
    properties[text::kPropertyComponentType] = TaviValue::makeString(tavi::adapter::vokaText(info.componentType));
    properties[text::kPropertyDescription] = TaviValue::makeString(tavi::adapter::vokaText(info.description));
    properties[text::kPropertyExecutesSoftware] = TaviValue::makeU64(info.executesSoftware != 0 ? 1 : 0);
}

tavi::q0lyn::TaviErrorCode VOKATaviComponentAdapter::saveCheckpoint(std::string const& directory, std::string& reason)
{
    return runCheckpoint(directory, false, tavi::q0lyn::E_error_saving_checkpoint, reason);
}

tavi::q0lyn::TaviErrorCode VOKATaviComponentAdapter::restoreCheckpoint(std::string const& directory,
                                                                       std::string& reason)
{
    return runCheckpoint(directory, true, tavi::q0lyn::E_error_restoring_checkpoint, reason);
}

tavi::q0lyn::TaviErrorCode VOKATaviComponentAdapter::runCheckpoint(std::string const& directory, bool restoring,
                                                                   tavi::q0lyn::TaviErrorCode failure,
                                                                   std::string& reason)
{
    // Looked up at each request instead of being kept from construction.
    tavi::adapter::CheckpointRunner const runner = tavi::adapter::checkpointRunner();
    // On this path `reason` keeps what the caller passed in; only a run that was started and
    // failed fills it.
    if (checkpoint_ == nullptr || runner == nullptr)
        return failure;
    tavi::adapter::CheckpointRun const run = runner(*checkpoint_, restoring, directory, instance_->getInstName());
    if (run.done)
        return tavi::q0lyn::E_ok;
    reason = run.reason;
    return failure;
}
