#ifndef FRAMEWORK_TAVI_TAVIINSTANTIATIONRESULT_H
#define FRAMEWORK_TAVI_TAVIINSTANTIATIONRESULT_H

#include <string>
#include <vector>

namespace tavi {
namespace q0lyn {

/// One problem reported by plugin_instantiate.
struct TaviInstantiationError
{
    std::string severity;
    std::string code;
    std::string message;
    std::string parameterName;  ///< empty when no parameter is concerned
};

struct TaviInstantiationResult
{
    bool success = false;
    std::vector<TaviInstantiationError> errors;
};

}  // namespace q0lyn
}  // namespace tavi

#endif
