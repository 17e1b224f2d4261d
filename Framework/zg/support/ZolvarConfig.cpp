#include "Framework/zg/support/ZolvarConfig.h"

#include "Framework/zg/support/ProcessSingleton.h"
#include "Framework/zg/support/VLMEnvironmentVariables.h"
#include "Framework/zg/support/ValueParsers.h"

namespace Zolvar {

ZolvarConfig::ZolvarConfig() : enabled(false)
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
    if (on) {
        path = "Zolvar.cfg";
        enabled = true;
    } else if (notWord && !text.empty()) {
        // The whole text: a path cut short could name another file.
        path = text;
        enabled = true;
    } else {
        path.clear();
        enabled = false;
    }
}

}  // namespace Zolvar
