#ifndef FRAMEWORK_TAVI_SERVER_TAVISERVERCONTROL_H
#define FRAMEWORK_TAVI_SERVER_TAVISERVERCONTROL_H

#include <cstdint>
#include <string>

namespace tavi {
namespace impl {

/// What the global instance uses of the TCP server it owns: the functions
/// tcpServer_start, tcpServer_stop and tcpServer_getPort act through it.
/// The global instance serialises its calls; destroying the object stops the
/// server, closes its connections and joins its event thread, so it is never
/// destroyed on that thread.
class TaviTcpServerControl
{
public:
    virtual ~TaviTcpServerControl();
    /// Starts serving as `connectionSpec` says ("tcpserver,port=..." or
    /// "socketfd=N"); returns the port listened on, or all ones when no port
    /// applies. Failures raise TaviErrorException with their code and text.
    virtual uint64_t startServerWithSpec(std::string const& connectionSpec) = 0;
    /// The port listened on; 0 before a start.
    virtual uint16_t getPort() const = 0;
    /// True when the calling thread is the server's event thread.
    virtual bool isEventThread() const = 0;
};

/// What the global instance uses of the service client it owns: the
/// functions service_connect and service_disconnect act through it. Any
/// thread may call it; it lives as long as the global instance.
class TaviServiceClientControl
{
public:
    virtual ~TaviServiceClientControl();
    /// Connects to the protocol server at hostname:port within `timeoutMs`
    /// milliseconds; returns 0 or a TaviErrorCode, with a description in
    /// `errorText`. May raise TaviErrorException.
    virtual int connectService(std::string const& hostname, uint16_t port, uint32_t timeoutMs,
                               std::string& errorText) = 0;
    /// Closes that connection; returns 0 or a TaviErrorCode.
    virtual int disconnectService(std::string const& hostname, uint16_t port) = 0;
};

}  // namespace impl
}  // namespace tavi

#endif
