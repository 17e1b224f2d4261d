#ifndef FRAMEWORK_PV_CORE_BUSPORTHANDLER_H
#define FRAMEWORK_PV_CORE_BUSPORTHANDLER_H

#include "Framework/pv/core/Channel.h"
#include "Framework/pv/core/DownstreamRequest.h"
#include "Framework/zg/ports/Bus.h"

namespace pv {

/// The handler that sends a request into a bus port: "doReadAccess" for
/// reads, "doWriteAccess" for writes. A channel master makes it the first
/// handler of the channels it opens (Channel::open), so that a first request
/// travels down the bus and gets routed; a channel handler forwards below a
/// mapper with it. The port is not owned and must outlive the handler's use;
/// an unbound port answers the zero (failing) Tx_Result.
template <class Access>
class BusPortHandler : public Channel<Access>::Handler
{
public:
    explicit BusPortHandler(Bus* port = nullptr) : port_(port) {}

    void setPort(Bus* port) { port_ = port; }
    Bus* port() const { return port_; }

    Tx_Result handle(DownstreamRequest<Access>& request) override;

private:
    Bus* port_;
};

template <>
inline Tx_Result BusPortHandler<AccessRead>::handle(DownstreamRequest<AccessRead>& request)
{
    return port_ != nullptr ? port_->doReadAccess(&request) : Tx_Result();
}

template <>
inline Tx_Result BusPortHandler<AccessWrite>::handle(DownstreamRequest<AccessWrite>& request)
{
    return port_ != nullptr ? port_->doWriteAccess(&request) : Tx_Result();
}

}  // namespace pv

#endif
