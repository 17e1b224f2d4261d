#include "debug/voka_server/VOKAMarshaller.h"

#include "debug/voka_server/Messages.h"
#include "debug/voka_server/VOKACallNumbers.h"

namespace vexal {

VOKAMarshaller::VOKAMarshaller()
{
    for (VOKACallNameRow const& row : kVOKACallNames)
        callNames_.emplace(row.number, row.name);
    for (VOKACallNameRow const& row : kVOKACallbackNames)
        callbackNames_.emplace(row.number, row.name);
}

void VOKAMarshaller::setVersion(uint32_t version)
{
    version_ = version;
    textLimit_ = wireTextLimit(version);
}

char const* VOKAMarshaller::callName(uint32_t kind, uint32_t number) const
{
    std::map<uint32_t, std::string> const* names = nullptr;
    if (kind == 0)
        names = &callNames_;
    else if (kind == 1 || kind == 2)
        names = &callbackNames_;
    else
        return msg::kUnknownCallType;
    auto found = names->find(number);
    return found != names->end() ? found->second.c_str() : msg::kUnknownCall;
}

char const* VOKAMarshaller::messageName(uint32_t const words[4]) const
{
    return words[0] == 3 ? callName(words[2], words[3]) : callName(words[0], words[1]);
}

}  // namespace vexal
