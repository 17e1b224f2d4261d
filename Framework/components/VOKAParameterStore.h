#ifndef FRAMEWORK_COMPONENTS_VOKAPARAMETERSTORE_H
#define FRAMEWORK_COMPONENTS_VOKAPARAMETERSTORE_H

#include "Framework/components/VOKAViewTables.h"

#include <cstdint>
#include <map>
#include <string>

namespace zg {

/// The values a component without parameter behaviours had when its view was
/// made. Read-only for debuggers; written only while it is built.
class VOKAParameterStore
{
public:
    std::map<uint32_t, int64_t> integers;
    std::map<uint32_t, std::string> strings;

    static AccessFuncResult getInt(void* object, uint32_t id, int64_t* value)
    {
        auto* store = static_cast<VOKAParameterStore*>(object);
        auto it = store->integers.find(id);
        if (it == store->integers.end())
            return vexal::VOKA_STATUS_GeneralError;
        *value = it->second;
        return 0;
    }
    static AccessFuncResult getString(void* object, uint32_t id, std::string* value)
    {
        auto* store = static_cast<VOKAParameterStore*>(object);
        auto it = store->strings.find(id);
        if (it == store->strings.end())
            return vexal::VOKA_STATUS_GeneralError;
        *value = it->second;
        return 0;
    }
    static AccessFuncResult refuseInt(void*, uint32_t, int64_t*) { return vexal::VOKA_STATUS_IllegalArgument; }
    static AccessFuncResult refuseString(void*, uint32_t, char const*) { return vexal::VOKA_STATUS_IllegalArgument; }
};

}  // namespace zg

#endif
