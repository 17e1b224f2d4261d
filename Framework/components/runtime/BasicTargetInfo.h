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
    /// The version text of the record; "11.23.25" unless set.
    void setVersion(char const* version);
    /// The classification (component type) text; setTargetInfo sets
    /// "Peripheral".
    void setClassification(char const* classification);
    /// The id of the first declared parameter; the others follow in
    /// declaration order. 0 unless set.
    void setFirstParameterId(uint32_t id);
    void addStringParameter(char const* name, char const* defaultValue, bool isRunTime, char const* description);
    /// A text parameter holding numbers (for example one per sub-unit in a
    /// comma-separated list) to which the range and default value apply.
    void addStringParameter(char const* name, int64_t minValue, int64_t maxValue, int64_t defaultValue,
                            char const* defaultText, bool isRunTime, char const* description);
    void addIntParameter(char const* name, int64_t minValue, int64_t maxValue, int64_t defaultValue, bool isRunTime,
                         char const* description);
    void addBoolParameter(char const* name, bool defaultValue, bool isRunTime, char const* description);

    /// The factory's entry: the target record, the parameter array and the
    /// instance name as instance path.
    zg::TargetInfoEntry const& getTargetInfoEntry();
    /// One record per declared parameter, numbered from the first parameter
    /// id in declaration order, then one blank record.
    vexal::VOKAParameterInfo_t const* getParameterInfos();

protected:
    virtual void describe() = 0;

private:
    void build();

    std::string targetName_;
    std::string instanceName_;
    std::string description_;
    std::string componentType_;
    std::string version_;
    uint32_t firstParameterId_ = 0;
    bool executesSoftware_ = false;
    std::vector<BasicVOKAParameter> parameters_;
    std::once_flag described_;
    std::unique_ptr<vexal::VOKATargetInfo_t> targetInfo_;
    std::unique_ptr<vexal::VOKAParameterInfo_t[]> parameterInfos_;
    zg::TargetInfoEntry entry_;
};

#endif
