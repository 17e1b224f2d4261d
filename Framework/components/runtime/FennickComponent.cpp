#include "Framework/components/runtime/FennickComponent.h"

#include "Framework/components/VOKABase.h"
#include "Framework/components/runtime/CATaviInterface.h"
#include "Framework/components/runtime/Messages.h"
#include "Framework/tavi/instance/TaviInstance.h"
#include "Framework/zg/interfaces/ComponentRegistry.h"
#include "Framework/zg/interfaces/PlexonRegistry.h"
#include "Framework/zg/interfaces/SimulationContext.h"
#include "Framework/zg/scheduler/SchedulerInterfaceForComponents.h"
#include "Framework/zg/support/TqPrintfHelper.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fennick_component_detail {

/// The property text as an unsigned number with base prefix; false for a
/// text without a number or one out of range.
bool readUnsigned(std::string const& text, std::uint64_t& out)
{
    char const* start = text.c_str();
    char* stop = nullptr;
    errno = 0;
    unsigned long long const value = std::strtoull(start, &stop, 0);
    if (stop == start || errno == ERANGE)
        return false;
    out = value;
    return true;
}

}  // namespace fennick_component_detail

FennickComponent::FennickComponent(char const* instancePath, zg::SimulationContext* context, zg::Params const& params,
                                   PropertyEntry const* properties)
    : ComponentWithPorts(zg::instanceNameFromPath(instancePath)), context_(context), params_(params),
      instancePrefix_(getName() + "."), hierarchicalName_(zg::hierarchicalNameFromPath(instancePath)),
      formatter_(std::make_unique<tq::TqPrintfHelper>())
{
    zg::Port::connectToWithResult(&controlPort_, &internalControlPort_);
    publishPort("$control", &controlPort_);
    if (properties == nullptr)
        return;
    for (PropertyEntry const* entry = properties; entry->name != nullptr; ++entry) {
        std::string& value = properties_[entry->name];
        if (entry->length == 0)
            value.assign(entry->value);
        else
            value.assign(entry->value, entry->length);
    }
}

// The internal control port unlinks the children's "$control" ports as it
// goes; the children themselves go with the ComponentWithPorts part.
FennickComponent::~FennickComponent() = default;

std::string FennickComponent::getStringParameter(std::string const& name, std::string const& def) const
{
    auto const found = params_.find(name);
    return found == params_.end() ? def : found->second;
}

std::string FennickComponent::getStringParameter(std::string const& name, char const* def) const
{
    auto const found = params_.find(name);
    return found == params_.end() ? std::string(def) : found->second;
}

void FennickComponent::getStringParameter(std::string& out, zg::Params const& params, std::string const& name,
                                          std::string const& def)
{
    auto const found = params.find(name);
    out = found == params.end() ? def : found->second;
}

std::int64_t FennickComponent::getIntParameter(std::string const& name, std::int64_t def, std::int64_t min,
                                               std::int64_t max) const
{
    std::int64_t value = def;
    if (!zg::Params::getStringOrEmpty(params_, name).empty())
        value = static_cast<std::int64_t>(zg::Params::ConstEntry(params_, name).getUint64OrZero());
    if (max >= min) {
        if (value > max)
            value = max;
        if (value < min)
            value = min;
    }
    return value;
}

bool FennickComponent::getBoolParameter(std::string const& name, bool def) const
{
    bool value = def;
    zg::Params::ConstEntry(params_, name).getBool(value);
    return value;
}

void FennickComponent::setupVOKA(zg::VOKARegisterTableEntry const* registers, std::uint32_t registerCount,
                                 zg::VOKARegisterAccessFunctions const* functions, std::uint32_t /*functionCount*/,
                                 zg::VOKAParameterAccessor const* accessors, std::uint32_t accessorCount)
{
    if (debugView_ != nullptr)
        debugView_->setupView(registers, registerCount, functions, accessors, accessorCount,
                              parameterInfos_.empty() ? nullptr : parameterInfos_.data(),
                              static_cast<std::uint32_t>(parameterInfos_.size()));

    vexal::PlexonRegistry* global = context_ != nullptr ? context_->getGlobalInterface() : nullptr;
    tavi::q0lyn::TaviConnectionInterface* connection = zg::getTaviConnectionInterface(global);
    // The old instance goes first, so that its name is free for the new one.
    taviInstance_.reset();
    taviInstance_ = std::make_unique<tavi::q0lyn::TaviInstance>(connection, "component." + zg::pathFromRoot(*this),
                                                                tavi::q0lyn::TaviInstance::THROW_ON_ERROR);

    if (scheduler_ == nullptr && global != nullptr)
        scheduler_ = static_cast<zg::v1_scheduler::SchedulerInterfaceForComponents*>(zg::obtainComponentInterface(
            global, "scheduler", zg::v1_scheduler::SchedulerInterfaceForComponents::IFNAME(),
            zg::v1_scheduler::SchedulerInterfaceForComponents::IFREVISION(), nullptr, nullptr));

    static constexpr char const* kStringProperties[][2] = {
        {"componentName", "component_name"},
        {"componentType", "component_type"},
        {"version", "version"},
        {"description", "description"},
        {"documentationFile", "documentation_file"},
        {"loadfileExtension", "loadfile_extension"},
    };
    tavi::q0lyn::TaviValueMap& published = taviInstance_->properties;
    for (auto const& pair : kStringProperties) {
        auto const found = properties_.find(pair[1]);
        if (found != properties_.end())
            published[pair[0]] = tavi::q0lyn::TaviValue::makeString(found->second);
    }
    auto const executes = properties_.find("executes_software");
    if (executes != properties_.end()) {
        std::uint64_t value = 0;
        if (fennick_component_detail::readUnsigned(executes->second, value))
            published["executesSoftware"] = tavi::q0lyn::TaviValue::makeU64(value);
        else
            printMessage(kSeverityWarning, zg::msg::runtime::kExecutesSoftwareNotNumber, hierarchicalName_.c_str(),
                         executes->second.c_str());
    }
}

void FennickComponent::addSubcomponent(zg::ComponentBase* child)
{
    children().push_back(child);
    child->setParent(this);
    subcomponentAdded(child);
}

void FennickComponent::connectChildControlPort(zg::ComponentBase* child)
{
    zg::Port::connectToWithResult(&internalControlPort_, child->getPort("$control"));
}

void FennickComponent::disconnectChildControlPort(zg::ComponentBase* child)
{
    if (zg::Port* port = child->findPort("$control"))
        internalControlPort_.disconnectFrom(port);
}

void FennickComponent::collectVOKAInterfaces(VOKAMap& map, std::string const& prefix)
{
    if (internalControlPort_.populateVOKAMap.isUnbound())
        return;
    std::string const childPrefix = getName().empty() ? prefix : getName() + ".";
    internalControlPort_.populateVOKAMap(map, childPrefix);
}

zg::v1_scheduler::SchedulerInterfaceForComponents& FennickComponent::getScheduler()
{
    if (scheduler_ == nullptr)
        message(tq::formatString(zg::msg::runtime::kNoScheduler, hierarchicalName_.c_str()), kSeverityFatal);
    // A fatal message that was delivered leaves the decision to the receiver;
    // nothing can go on without the interface.
    if (scheduler_ == nullptr)
        std::abort();
    return *scheduler_;
}

void FennickComponent::defaultReset(FennickComponent* component, int /*level*/)
{
    component->flushMessages(false);
    if (component->hasConfigurationError())
        component->message(zg::msg::runtime::kShuttingDown, kSeverityFatal);
}

void FennickComponent::serialize(char const* /*name*/, cp::SerializationInterface* /*serializer*/)
{
    printMessage(kSeverityError, zg::msg::runtime::kNeedsSerialization, getName().c_str());
}
