#include "debug/tavi/instance/TaviCallStub.h"

#include "debug/tavi/TaviErrorException.h"
#include "debug/tavi/instance/Messages.h"

namespace tavi {
namespace q0lyn {

namespace {
[[noreturn]] void notYet()
{
    throw TaviInternalError(msg::kNotImplementedYet);
}
}  // namespace

TaviErrorCode TaviCallStub::call(TaviOutgoingRequest&)
{
    notYet();
}
TaviErrorCode TaviCallStub::instance_ping2(TaviOutgoingRequest&, uint64_t, TaviValue const*, uint64_t, uint64_t,
                                           uint64_t, TaviPingResult&)
{
    notYet();
}
TaviErrorCode TaviCallStub::instance_ping(uint64_t, TaviValue const*, TaviValue&)
{
    notYet();
}
TaviErrorCode TaviCallStub::instance_getProperties(uint64_t, TaviValueMap&)
{
    notYet();
}
TaviErrorCode TaviCallStub::instance_getFunctionInfo(uint64_t, TaviFunctionInfoMap&, std::string const&)
{
    notYet();
}
TaviErrorCode TaviCallStub::instance_registerProxyFunction(uint64_t, std::string const&, uint64_t)
{
    notYet();
}
TaviErrorCode TaviCallStub::instance_unregisterProxyFunction(uint64_t, std::string const&)
{
    notYet();
}
TaviErrorCode TaviCallStub::eventStream_create(uint64_t, uint64_t, uint64_t, std::vector<std::string> const*,
                                               std::string const&, bool, uint64_t, TaviEventCounterMode const*, bool,
                                               bool, TaviValueMap const*, uint64_t, bool, uint64_t&,
                                               TaviOutgoingRequest*)
{
    notYet();
}
TaviErrorCode TaviCallStub::eventStream_destroy(uint64_t, uint64_t)
{
    notYet();
}
TaviErrorCode TaviCallStub::eventStream_enable(uint64_t, uint64_t)
{
    notYet();
}
TaviErrorCode TaviCallStub::eventStream_disable(uint64_t, uint64_t)
{
    notYet();
}
TaviErrorCode TaviCallStub::eventStream_action(uint64_t, uint64_t, TaviBreakpointAction const&)
{
    notYet();
}
TaviErrorCode TaviCallStub::event_getEventSource(uint64_t, std::string const&, TaviEventSourceInfo&)
{
    notYet();
}
TaviErrorCode TaviCallStub::instanceRegistry_registerInstance(TaviOutgoingRequest&, std::string const&, uint64_t, bool,
                                                              TaviInstanceInfo&)
{
    notYet();
}
TaviErrorCode TaviCallStub::instanceRegistry_unregisterInstance(uint64_t)
{
    notYet();
}
TaviErrorCode TaviCallStub::simulationTime_get(uint64_t, uint64_t&, uint64_t&, bool&)
{
    notYet();
}
TaviErrorCode TaviCallStub::tcpServer_getPort(uint64_t&)
{
    notYet();
}
TaviErrorCode TaviCallStub::tcpServer_start(uint64_t, uint64_t, uint64_t&)
{
    notYet();
}
TaviErrorCode TaviCallStub::tcpServer_start(std::string const&, uint64_t&)
{
    notYet();
}
bool TaviCallStub::send(TaviOutgoingRequest&)
{
    notYet();
}
TaviErrorCode TaviCallStub::callVoid(char const*, uint64_t, char const*, uint64_t)
{
    notYet();
}

}  // namespace q0lyn
}  // namespace tavi
