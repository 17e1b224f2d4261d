#ifndef FRAMEWORK_ZG_SUPPORT_ZOLVARCONFIG_H
#define FRAMEWORK_ZG_SUPPORT_ZOLVARCONFIG_H

#include <string>

namespace Zolvar {

/// Settings of the process-wide Zolvar memory cache (registry name
/// "ZolvarConfig"), read from TOVARO_ZOLVAR when the object is made. The
/// framework copies of one build share it, and with it one C++ runtime.
class ZolvarConfig
{
public:
    ZolvarConfig();
    void readSettings();

    /// The process-wide settings (registry name "ZolvarConfig"), made on first
    /// use. Thread-safe.
    static ZolvarConfig* instance();

    std::string path;  // the configuration file, whole; empty when Zolvar is off
    bool enabled;
};

}  // namespace Zolvar

#endif
