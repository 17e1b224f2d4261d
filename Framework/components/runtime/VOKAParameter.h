#ifndef FRAMEWORK_COMPONENTS_RUNTIME_VOKAPARAMETER_H
#define FRAMEWORK_COMPONENTS_RUNTIME_VOKAPARAMETER_H

#include "Framework/zg/interfaces/VOKATypes.h"

#include <cstdint>
#include <memory>

/// One declared parameter of a hand-written component or plug-in: its
/// description record (id 0 until a target description numbers it) and the
/// object it belongs to (null for declarations made by target descriptions).
class VOKAParameter
{
public:
    /// Texts are cut to 1,023 characters and terminated.
    VOKAParameter(char const* name, vexal::VOKAParamType_t dataType, char const* description, bool isRunTime,
                  int64_t minValue, int64_t maxValue, int64_t defaultValue, char const* defaultString,
                  void* owner = nullptr);
    VOKAParameter(VOKAParameter const&) = default;
    VOKAParameter& operator=(VOKAParameter const&) = default;
    virtual ~VOKAParameter();

    virtual std::unique_ptr<VOKAParameter> clone() const = 0;

    vexal::VOKAParameterInfo_t const& info() const { return info_; }
    void* owner() const { return owner_; }

private:
    vexal::VOKAParameterInfo_t info_;
    void* owner_;
};

/// A declaration with nothing to do beyond describing itself.
class BasicVOKAParameter : public VOKAParameter
{
public:
    using VOKAParameter::VOKAParameter;

    std::unique_ptr<VOKAParameter> clone() const override;
};

#endif
