#include "Framework/tavi/instance/TaviInstanceAddOns.h"

#include "Framework/tavi/instance/TaviInstance.h"
#include "Framework/tavi/instance/TaviInstanceCheckpoint.h"
#include "Framework/tavi/instance/TaviInstanceEvent.h"
#include "Framework/tavi/instance/TaviInstanceMemory.h"

namespace tavi {
namespace q0lyn {

namespace {
namespace addon_set {

constexpr char const kStringType[] = "string";
constexpr uint64_t kNone = ~0ull;

}  // namespace addon_set
}  // namespace

TaviInstanceAddOns::TaviInstanceAddOns(TaviInstance* instance) : instance_(instance)
{
    event_.reset(createEventAddOn());
    instance_->setEventAddOn(event_.get());
}

TaviInstanceAddOns::~TaviInstanceAddOns()
{
    checkpoint_.reset();
    memory_.reset();
    event_.reset();
    resource_.reset();
}

TaviInstanceEvent* TaviInstanceAddOns::createEventAddOn()
{
    return new TaviInstanceEvent(instance_);
}

TaviInstanceMemory* TaviInstanceAddOns::createMemoryAddOn()
{
    return new TaviInstanceMemory(instance_);
}

TaviInstanceCheckpoint* TaviInstanceAddOns::createCheckpointAddOn()
{
    return new TaviInstanceCheckpoint(instance_);
}

TaviInstanceResource* TaviInstanceAddOns::createResourceAddOn()
{
    return new TaviInstanceResource(instance_);
}

TaviInstanceEvent* TaviInstanceAddOns::getEventAddOn()
{
    if (!event_)
        event_.reset(createEventAddOn());
    return event_.get();
}

TaviInstanceMemory* TaviInstanceAddOns::getMemoryAddOn()
{
    if (!memory_)
        memory_.reset(createMemoryAddOn());
    return memory_.get();
}

TaviInstanceCheckpoint* TaviInstanceAddOns::getCheckpointAddOn()
{
    if (!checkpoint_)
        checkpoint_.reset(createCheckpointAddOn());
    return checkpoint_.get();
}

TaviInstanceResource* TaviInstanceAddOns::getResourceAddOn()
{
    if (!resource_)
        resource_.reset(createResourceAddOn());
    return resource_.get();
}

void TaviInstanceAddOns::beginResourceGroup(std::string const& name, std::string const& description,
                                            uint64_t firstSubRscId, std::string const& cname)
{
    getResourceAddOn()->beginResourceGroup(name, description, firstSubRscId, cname);
}

TaviResourceEntry& TaviInstanceAddOns::addResource(std::string const& type, std::string const& name,
                                                   std::string const& description)
{
    TaviResourceEntry& entry = getResourceAddOn()->addResource(type, name, description);
    entry.readDelegate = defaultRead;
    entry.writeDelegate = defaultWrite;
    return entry;
}

TaviResourceEntry& TaviInstanceAddOns::addParameter(std::string const& name, uint64_t bitWidth,
                                                    std::string const& description)
{
    TaviResourceEntry& entry = addResource(std::string(), name, description);
    entry.bitWidth = bitWidth;
    entry.isParameter = true;
    return entry;
}

TaviResourceEntry& TaviInstanceAddOns::addStringParameter(std::string const& name, std::string const& description)
{
    TaviResourceEntry& entry = addResource(addon_set::kStringType, name, description);
    entry.isParameter = true;
    return entry;
}

TaviResourceHandle TaviInstanceAddOns::addRegisterResource(std::string const& type, std::string const& name,
                                                           std::string const& description)
{
    TaviResourceEntry& entry = addResource(type, name, description);
    entry.isRegister = true;
    entry.registerInfo.breakpointSupport = makeBreakpointSupport(entry.rscId);
    return TaviResourceHandle{&entry, resource_.get(), this};
}

TaviResourceHandle TaviInstanceAddOns::addRegister(std::string const& name, uint64_t bitWidth,
                                                   std::string const& description, uint64_t addressOffset,
                                                   uint64_t canonicalRn)
{
    TaviResourceHandle handle = addRegisterResource(std::string(), name, description);
    TaviRegisterInfo& reg = handle->registerInfo;
    handle->bitWidth = bitWidth;
    if (canonicalRn != addon_set::kNone) {
        reg.canonicalRn = canonicalRn;
        reg.hasCanonicalRn = true;
    }
    if (addressOffset != addon_set::kNone) {
        reg.addressOffset = addressOffset;
        reg.hasAddressOffset = true;
    }
    return handle;
}

TaviResourceHandle TaviInstanceAddOns::addStringRegister(std::string const& name, std::string const& description)
{
    return addRegisterResource(addon_set::kStringType, name, description);
}

std::string TaviInstanceAddOns::makeBreakpointSupport(uint64_t rscId)
{
    std::string support;
    if (readBreakpointRegisters != nullptr) {
        readBreakpointRegisters->push_back(rscId);
        support += 'r';
    }
    if (writeBreakpointRegisters != nullptr) {
        writeBreakpointRegisters->push_back(rscId);
        support += 'w';
    }
    return support;
}

}  // namespace q0lyn
}  // namespace tavi
