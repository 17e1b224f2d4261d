#include "Framework/components/generated/ReadOnlyRegisterReport.h"

#include "Framework/components/generated/Messages.h"
#include "Framework/components/runtime/FennickComponent.h"
#include "Framework/zg/support/TqPrintfHelper.h"

namespace Meridan_NMS {

zg::AccessFuncResult reportReadOnlyRegisterWrite(void* component, std::uint32_t registerId, std::uint64_t* /*words*/,
                                                 bool /*doSideEffects*/)
{
    auto* owner = static_cast<FennickComponent*>(component);
    owner->message(tq::formatString(zg::msg::generated::kReadOnlyRegisterWrite,
                                    zg::instancePathBelowRoot(*owner).c_str(), static_cast<unsigned>(registerId)),
                   FennickComponent::kSeverityWarning);
    return 0;
}

zg::AccessFuncResult reportReadOnlyRegisterWriteUnseparated(void* component, std::uint32_t registerId,
                                                            std::uint64_t* /*words*/, bool /*doSideEffects*/)
{
    auto* owner = static_cast<FennickComponent*>(component);
    owner->message(tq::formatString(zg::msg::generated::kReadOnlyRegisterWriteUnseparated,
                                    zg::instancePathBelowRoot(*owner).c_str(), static_cast<unsigned>(registerId)),
                   FennickComponent::kSeverityWarning);
    return 0;
}

zg::RegisterWideFunction* readOnlyRegisterWriteReport(ReadOnlyReport form)
{
    switch (form) {
    case ReadOnlyReport::Separated:
        return &reportReadOnlyRegisterWrite;
    case ReadOnlyReport::Unseparated:
        return &reportReadOnlyRegisterWriteUnseparated;
    case ReadOnlyReport::None:
        break;
    }
    return nullptr;
}

}  // namespace Meridan_NMS
