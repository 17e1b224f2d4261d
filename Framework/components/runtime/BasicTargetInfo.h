#ifndef FRAMEWORK_COMPONENTS_RUNTIME_BASICTARGETINFO_H
#define FRAMEWORK_COMPONENTS_RUNTIME_BASICTARGETINFO_H

#include "Framework/components/runtime/TargetInfoEntry.h"
#include "Framework/components/runtime/VOKAParameter.h"
#include "Framework/zg/interfaces/VOKATypes.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

/// How a hand-written component or plug-in describes itself to its factory.
/// A factory keeps one subclass object as a function-local static; the
/// subclass sets its texts and declares its parameters in describe(), which
/// runs once, on the first request for the entry or the parameter array.
/// Those requests may come from any thread; the results never change
/// afterwards and live as long as the object.
class BasicTargetInfo
{
public:
    BasicTargetInfo();
    BasicTargetInfo(BasicTargetInfo const&) = delete;
    BasicTargetInfo& operator=(BasicTargetInfo const&) = delete;
    virtual ~BasicTargetInfo();

    /// Sets the texts, the component type "Peripheral" and executes-software
    /// false. A null instance name gives the empty text.
    void setTargetInfo(char const* targetName, char const* description, char const* instanceName);
    void addStringParameter(char const* name, char const* defaultValue, bool isRunTime, char const* description);
    void addIntParameter(char const* name, int64_t minValue, int64_t maxValue, int64_t defaultValue, bool isRunTime,
                         char const* description);
    void addBoolParameter(char const* name, bool defaultValue, bool isRunTime, char const* description);

    /// The factory's entry: the target record (version "11.23.25"), the
    /// parameter array and the instance name as instance path.
    zg::TargetInfoEntry const& getTargetInfoEntry();
    /// One record per declared parameter, numbered 0, 1, ... in declaration
    /// order, then one blank record.
    vexal::VOKAParameterInfo_t const* getParameterInfos();

protected:
    virtual void describe() = 0;

private:
    void build();

    std::string targetName_;
    std::string instanceName_;
    std::string description_;
    std::string componentType_;
    bool executesSoftware_ = false;
    std::vector<BasicVOKAParameter> parameters_;
    std::once_flag described_;
    std::unique_ptr<vexal::VOKATargetInfo_t> targetInfo_;
    std::unique_ptr<vexal::VOKAParameterInfo_t[]> parameterInfos_;
    zg::TargetInfoEntry entry_;
};

#endif
