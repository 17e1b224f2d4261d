#include "Framework/zg/support/ZolvarConfig.h"

#include "Framework/zg/support/ProcessSingleton.h"
#include "Framework/zg/support/VLMEnvironmentVariables.h"
#include "Framework/zg/support/ValueParsers.h"

#include <cstring>
#include <string>

namespace Zolvar {

ZolvarConfig::ZolvarConfig()
{
    readSettings();
}

ZolvarConfig* ZolvarConfig::instance()
{
    static ProcessSingleton::Pointer<ZolvarConfig> pointer("ZolvarConfig");
    return pointer.get();
}

void ZolvarConfig::readSettings()
{
    std::string text;
    VLMEnvironmentVariables::get_env_if_present("TOVARO_ZOLVAR", text, true);
    bool notWord = false;
    bool const on = zg::parseBool(text.c_str(), &notWord);
    std::memset(path, 0, sizeof path);
    if (on) {
        std::strcpy(path, "Zolvar.cfg");
        enabled = true;
    } else if (notWord && !text.empty()) {
        std::strncpy(path, text.c_str(), sizeof path - 1);
        enabled = true;
    } else {
        enabled = false;
    }
}

}  // namespace Zolvar
