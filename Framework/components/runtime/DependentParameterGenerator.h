#ifndef FRAMEWORK_COMPONENTS_RUNTIME_DEPENDENTPARAMETERGENERATOR_H
#define FRAMEWORK_COMPONENTS_RUNTIME_DEPENDENTPARAMETERGENERATOR_H

#include "Framework/zg/interfaces/VOKATypes.h"

#include <ostream>
#include <vector>

namespace zg {

class Params;

/// Decides the parameters that stand behind the wildcard parameters of one
/// debuggable instance ("$<pattern>" in a parameter name) from the values set
/// so far. Owned by whoever describes the instance; called on the thread that
/// instantiates the platform.
class DependentParameterGenerator
{
public:
    virtual ~DependentParameterGenerator();

    /// Appends to `output` the descriptions the values call for, or writes an
    /// error text to `errors`. `params` holds the instance's parameter values
    /// and `wildcardParams` the values set for its wildcard parameters, both
    /// keyed by names relative to the instance.
    virtual void generate(std::vector<vexal::VOKAParameterInfo_t>& output, std::ostream& errors, Params const& params,
                          Params const& wildcardParams) = 0;
};

}  // namespace zg

#endif
