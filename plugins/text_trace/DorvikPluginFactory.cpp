/*
 * Reports the trace's parameter descriptions and makes its instances. The three factory classes
 * stack: each GetParameterInfos lets the level below fill the front of the caller's array and then
 * adds its own block behind it, so a record's place depends on the counts of the levels under it.
 * Instantiate is inherited unchanged by the two upper classes.
 */
#include "plugins/text_trace/DorvikPluginFactory.h"

#include "plugins/text_trace/Dorvik.h"
#include "plugins/text_trace/DorvikParameters.h"
#include "plugins/text_trace/DorvikV8.h"
#include "plugins/text_trace/Messages.h"

#include <cstring>
#include <new>

using namespace dorvik;

namespace {

// This is a byte copy, so the record type has to stay trivially copyable and the target needs room
// for count records.
void copyInfos(vexal::VOKAParameterInfo_t* to, vexal::VOKAParameterInfo_t const* from, uint32_t count)
{
    std::memcpy(to, from, sizeof(vexal::VOKAParameterInfo_t) * count);
}

}  // namespace

DorvikPluginFactory::DorvikPluginFactory() : registry_(msg::kFactoryRegistryName, true)
{
    registry_.RegisterInterface(msg::kFactoryInterface, 1, this);
}

DorvikPluginFactory::~DorvikPluginFactory() = default;

vexal::Plexon* DorvikPluginFactory::ObtainInterface(char const* name, uint32_t minRevision, uint32_t* actualRevision)
{
    return registry_.ObtainInterface(name, minRevision, actualRevision);
}

uint32_t DorvikPluginFactory::GetNumberOfParameters()
{
    return kBaseParameterCount;
}

vexal::VOKAReturn_t DorvikPluginFactory::GetParameterInfos(vexal::VOKAParameterInfo_t* infos)
{
    if (infos == nullptr)
        return vexal::VOKA_STATUS_IllegalArgument;
    copyInfos(infos, baseParameterInfos(), kBaseParameterCount);
    return vexal::VOKA_STATUS_OK;
}

vexal::Plexon* DorvikPluginFactory::Instantiate(char const* instanceName, uint32_t count,
                                                vexal::VOKAParameterValue_t const* values)
{
    // Every level's factory makes the deepest level, which reads the values
    // of all three levels' ids.
    auto* const instance = new (std::nothrow) DorvikV8(instanceName, values != nullptr ? count : 0, values);
    // A failed allocation gives null. The Plexon handed out is the one reached through
    // PluginInstance, so code that casts it back has to go by that same base.
    return instance != nullptr ? static_cast<RUVO::v1::PluginInstance*>(instance) : nullptr;
}

void DorvikPluginFactory::Release() {}

char const* DorvikPluginFactory::GetType()
{
    return msg::kPluginType;
}

uint32_t DorvikPirnPluginFactory::GetNumberOfParameters()
{
    return DorvikPluginFactory::GetNumberOfParameters() + kPirnParameterCount;
}

vexal::VOKAReturn_t DorvikPirnPluginFactory::GetParameterInfos(vexal::VOKAParameterInfo_t* infos)
{
    // The base call refuses a null array, so it has to come before the first write here.
    vexal::VOKAReturn_t const result = DorvikPluginFactory::GetParameterInfos(infos);
    if (result != vexal::VOKA_STATUS_OK)
        return result;
    // The block fills records 25 to 35, right behind the base level's.
    copyInfos(infos + kBaseParameterCount, pirnParameterInfos(), kPirnParameterCount);
    return vexal::VOKA_STATUS_OK;
}

uint32_t DorvikV8PluginFactory::GetNumberOfParameters()
{
    return DorvikPirnPluginFactory::GetNumberOfParameters() + kV8ParameterCount;
}

vexal::VOKAReturn_t DorvikV8PluginFactory::GetParameterInfos(vexal::VOKAParameterInfo_t* infos)
{
    vexal::VOKAReturn_t const result = DorvikPirnPluginFactory::GetParameterInfos(infos);
    if (result != vexal::VOKA_STATUS_OK)
        return result;
    // The block fills records 36 to 40, which makes 41 in all.
    copyInfos(infos + kBaseParameterCount + kPirnParameterCount, v8ParameterInfos(), kV8ParameterCount);
    uint32_t const count = GetNumberOfParameters();
    // The record is found by name, so its place in the base table may change. The caller's copy is
    // altered, while the shared table keeps its own default.
    for (uint32_t i = 0; i < count; ++i) {
        if (std::strcmp(infos[i].name, "loadstore-display-width") == 0)
            infos[i].defaultValue = kReportedDisplayWidth;
    }
    return vexal::VOKA_STATUS_OK;
}

DorvikV8PluginFactory& dorvikPluginFactory()
{
    // The object is made at the first call, and just once even if several threads arrive together.
    static DorvikV8PluginFactory factory;
    return factory;
}
