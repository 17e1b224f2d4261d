#ifndef FRAMEWORK_ZG_SUPPORT_ZOLVARCONFIG_H
#define FRAMEWORK_ZG_SUPPORT_ZOLVARCONFIG_H

namespace Zolvar {

/// Settings of the process-wide Zolvar memory cache (registry name
/// "ZolvarConfig"), read from TOVARO_ZOLVAR when the object is made.
class ZolvarConfig
{
public:
    /// Reads the settings into zero-filled memory.
    ZolvarConfig();
    void readSettings();

    /// The process-wide settings (registry name "ZolvarConfig"), made on first
    /// use. Thread-safe.
    static ZolvarConfig* instance();

    char path[261];  // at most 260 characters and a terminating zero
    bool enabled;
};

}  // namespace Zolvar

#endif
