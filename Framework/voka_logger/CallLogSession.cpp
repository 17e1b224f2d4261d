#include "Framework/voka_logger/CallLogSession.h"

namespace VOKA2Logger {

CallLogSession::CallLogSession(std::string logFileName, LoggingSwitches const& switches)
    : xmlGen_(std::move(logFileName)), switches_(switches)
{
    os_mutex_create(&mutex_);
}

CallLogSession::~CallLogSession()
{
    os_mutex_destroy(mutex_);
}

std::uint32_t CallLogSession::begin(CallSpec const& spec)
{
    xmlGen_.enterCall(spec.loggedName);
    xmlGen_.advanceCallNumber();
    xmlGen_.openCallElementFor(spec.loggedName, spec.disassemblerAddress);
    return xmlGen_.getCallNumber();
}

void CallLogSession::close()
{
    if (!open_)
        return;
    xmlGen_.closeDocument();
    xmlGen_.setNameTables(nullptr, nullptr);
    open_ = false;
}

}  // namespace VOKA2Logger
