// The display name under which the bypass printer shows a source; it lives
// with the printer, which is its only user.

#include "Framework/trace/sources/ComponentTrace.h"
#include "Framework/trace/sources/EventSourceBase.h"
#include "Framework/trace/sources/Messages.h"
#include "Framework/zg/interfaces/VOKA.h"

namespace zg {

// Joins a component part and a source part with a dot, as in "top.LOAD" for a source LOAD in an
// instance named top; format 1 then drops the placeholder of a source that has no component.
std::string EventSourceBase::getFullName(int32_t format) const
{
    namespace tmsg = msg::trace;
    std::string name;
    if (ComponentTrace* trace = getComponentTrace()) {
        std::string const* instanceName = trace->debugInstanceName();
        // The instance name is used only when the trace answers for VOKA; otherwise the component
        // type stands in.
        if (trace->ObtainInterface(vexal::VOKA::IFNAME(), 0, nullptr) != nullptr && instanceName != nullptr &&
            !instanceName->empty())
            name = *instanceName;
        else
            name.append(tmsg::kBypassUnknownPrefix).append(trace->GetComponentType()).append(">");
    } else {
        name = tmsg::kBypassUnknownComponent;
    }
    name.append(".");
    char const* sourceName = getName();
    name.append(sourceName != nullptr && *sourceName != '\0' ? sourceName : tmsg::kBypassUnnamedTrace);
    if (format == 1) {
        std::string const unknown = std::string(tmsg::kBypassUnknownComponent) + ".";
        // The search resumes at the erased spot, since the text behind it has moved there.
        for (std::size_t at = name.find(unknown); at != std::string::npos; at = name.find(unknown, at))
            name.erase(at, unknown.size());
    }
    return name;
}

}  // namespace zg
