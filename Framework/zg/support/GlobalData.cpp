#include "Framework/zg/support/GlobalData.h"

#include "Framework/zg/support/ProcessSingleton.h"

namespace zg {

GlobalData::GlobalData() : vizeRequested(0), marker(7) {}

GlobalData* GlobalData::instance()
{
    static ProcessSingleton::Pointer<GlobalData> pointer("GlobalData");
    return pointer.get();
}

ParameterLog& GlobalData::parameterLog()
{
    static ProcessSingleton::Pointer<GlobalData> pointer("GlobalData");
    return pointer->log;
}

}  // namespace zg
