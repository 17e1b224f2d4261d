#include "debug/tavi/adapter/VOKATaviComponentAdapter.h"

#include "Framework/trace/sources/RuvoTrace.h"
#include "Framework/zg/interfaces/CheckpointInterface.h"
#include "Framework/zg/interfaces/VOKASimulation.h"
#include "debug/tavi/instance/TaviInstance.h"

namespace {

constexpr uint32_t kChunk = 100;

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
        records.resize(read + kChunk);
        uint32_t delivered = 0;
        vexal::VOKAReturn_t const status = call(read, kChunk, records.data() + read, &delivered);
        read += std::min(delivered, kChunk);
        if (status != vexal::VOKA_STATUS_OK || delivered != kChunk)
            break;
    }
    records.resize(read);
    return records;
}

}  // namespace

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
        publishMemorySpaces();
        checkpoint_ = obtain<cp::CheckpointInterface>(object, cp::CheckpointInterface::IFNAME(), 0);
    }
    if (targetInfo)
        publishInstanceProperties(*targetInfo);
    if (trace_)
        publishTraceSources();
    instance_->vokaAdapted = true;
}

VOKATaviComponentAdapter::~VOKATaviComponentAdapter() = default;

std::vector<vexal::VOKATargetInfo_t> VOKATaviComponentAdapter::readAllTargetInfos(vexal::VOKASimulation* simulation)
{
    return readInChunks<vexal::VOKATargetInfo_t>([simulation](uint32_t start, uint32_t count, auto* out, uint32_t* n) {
        return simulation->GetTargetInfos(start, count, out, n);
    });
}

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

// Replaced by the adapter's property and checkpoint code.
void VOKATaviComponentAdapter::publishInstanceProperties(vexal::VOKATargetInfo_t const&) {}
tavi::q0lyn::TaviErrorCode VOKATaviComponentAdapter::saveCheckpoint(std::string const&)
{
    return tavi::q0lyn::E_error_saving_checkpoint;
}
tavi::q0lyn::TaviErrorCode VOKATaviComponentAdapter::restoreCheckpoint(std::string const&)
{
    return tavi::q0lyn::E_error_restoring_checkpoint;
}
