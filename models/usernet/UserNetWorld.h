#ifndef MODELS_USERNET_USERNETWORLD_H
#define MODELS_USERNET_USERNETWORLD_H

#include "Framework/zg/support/OSSocket.h"
#include "models/usernet/UserNetProxy.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class UserNetHostWait;
class UserNetWorld;
class VEPBackend;

namespace UserNetProxy {
class Stack;
}

/// Where port forwards open their host listeners.
class UserNetForwardHost
{
public:
    virtual ~UserNetForwardHost();
    /// Listens on bind (host order) at port or, when it is taken, at one of
    /// the next 99 ports; connections accepted there go to guest:guestPort.
    /// The port bound, or 0 when none could be (the reasons are reported).
    virtual std::uint16_t addListener(UserNetProxy::ipv4_address bind, std::uint16_t port,
                                      UserNetProxy::ipv4_address guest, std::uint16_t guestPort) = 0;
};

/// A host TCP connection of the world. States as host_tcp_socket's.
class tovaro_tcp_socket final : public UserNetProxy::host_tcp_socket
{
public:
    /// Entered in the world's list when world is not null.
    tovaro_tcp_socket(UserNetWorld* world, UserNetProxy::socket_callback_receiver* connection, os_socket_t handle,
                      int state);
    /// Leaves the world's list and closes the handle.
    ~tovaro_tcp_socket() override;

    int state() override { return state_; }
    std::uint32_t read(std::uint8_t* buffer, std::uint32_t length, bool* urgent, int* status) override;
    std::uint32_t write(std::uint8_t const* data, std::uint32_t length, bool urgent, int* status) override;
    void shutdownSend() override;
    /// The receiver of an accepted socket, known once its connection exists.
    void setConnection(UserNetProxy::socket_callback_receiver* connection) { connection_ = connection; }

private:
    friend class UserNetWorld;

    bool atMark() const;
    // Status -1 and state 5; returns 0.
    std::uint32_t fail(int* status);

    UserNetWorld* world_;
    tovaro_tcp_socket* previous_ = nullptr;
    tovaro_tcp_socket* next_ = nullptr;
    int state_;
    UserNetProxy::socket_callback_receiver* connection_;
    os_socket_t handle_;
    // The events of the current pass, read from the poller once.
    unsigned events_ = 0;
    bool eventsRead_ = false;
    bool polled_ = false;
    std::size_t pollIndex_ = 0;
    bool writeBlocked_ = false;
    // Calls that need no event run once per pass.
    bool wroteThisPass_ = false;
    bool timedThisPass_ = false;
};

/// A host UDP socket of the world; one that could not be made or bound sends
/// and receives nothing, but stays in the list so that its flow expires.
class tovaro_udp_socket final : public UserNetProxy::host_udp_socket
{
public:
    tovaro_udp_socket(UserNetWorld* world, UserNetProxy::socket_callback_receiver* flow, os_socket_t handle);
    ~tovaro_udp_socket() override;

    void sendTo(UserNetProxy::ipv4_address address, std::uint16_t port, std::uint8_t const* data,
                std::uint32_t length) override;
    std::uint32_t receiveFrom(UserNetProxy::ipv4_address* address, std::uint16_t* port, std::uint8_t* buffer,
                              std::uint32_t size) override;

private:
    friend class UserNetWorld;

    bool atMark() const;
    // Status -1 and state 5; returns 0.
    std::uint32_t fail(int* status);

    UserNetWorld* world_;
    tovaro_udp_socket* previous_ = nullptr;
    tovaro_udp_socket* next_ = nullptr;
    UserNetProxy::socket_callback_receiver* flow_;
    os_socket_t handle_;
    unsigned events_ = 0;
    bool eventsRead_ = false;
    bool polled_ = false;
    std::size_t pollIndex_ = 0;
    bool timedThisPass_ = false;
};

/// The world of host sockets behind the user-mode stack: every host socket
/// is non-blocking and served by the back end's worker in one wait per pass
/// on all of them and on the inter-thread event (the poller's wake-up). Time
/// is world milliseconds: a wait that times out advances it by exactly the
/// wait's limit, otherwise it is read from the host clock.
///
/// Threads: the worker; construction, addListener and destruction also on
/// the simulation thread while no worker runs.
class UserNetWorld final : public UserNetProxy::real_world_interface, public UserNetForwardHost
{
public:
    /// owner: receives frames for the guest and reports listener problems.
    /// poller: the inter-thread event, owned by the caller. dumpTags: the
    /// comma-separated tags to dump.
    UserNetWorld(VEPBackend& owner, os_socket_poller_t poller, UserNetHostWait& hostWait, std::string const& dumpTags);
    /// Closes every listener and every host socket still open.
    ~UserNetWorld() override;
    UserNetWorld(UserNetWorld const&) = delete;
    UserNetWorld& operator=(UserNetWorld const&) = delete;

    /// The stack that connections accepted on forwards join.
    void attachStack(UserNetProxy::Stack* stack) { stack_ = stack; }

    std::unique_ptr<UserNetProxy::host_tcp_socket> connectTcp(UserNetProxy::ipv4_address address, std::uint16_t port,
                                                              UserNetProxy::socket_callback_receiver* connection,
                                                              std::uint32_t bufferSize) override;
    std::unique_ptr<UserNetProxy::host_udp_socket> openUdp(UserNetProxy::socket_callback_receiver* flow) override;
    std::uint64_t now() override { return now_; }
    bool deliverFrame(std::uint8_t const* data, std::uint32_t length) override;
    void dump(std::uint8_t const* data, std::uint32_t length, UserNetProxy::dump_tag tag) override;
    std::uint16_t addListener(UserNetProxy::ipv4_address bind, std::uint16_t port, UserNetProxy::ipv4_address guest,
                              std::uint16_t guestPort) override;

    /// One pass of the worker: waits for the sockets, a deadline or the
    /// inter-thread event, then serves every socket that is due. True.
    bool waitAndDispatch();

    std::size_t tcpSocketCount() const;
    std::size_t udpSocketCount() const;

private:
    friend class tovaro_tcp_socket;
    friend class tovaro_udp_socket;

    struct listener
    {
        os_socket_t socket;
        UserNetProxy::ipv4_address guest;
        std::uint16_t guestPort;
        std::size_t pollIndex;
    };

    void link(tovaro_tcp_socket* socket);
    void link(tovaro_udp_socket* socket);
    void unlink(tovaro_tcp_socket* socket);
    void unlink(tovaro_udp_socket* socket);
    template <class Socket>
    static void linkFront(Socket*& head, Socket* socket);
    template <class Socket>
    static void unlinkFrom(Socket*& head, Socket* socket);
    template <class Socket>
    static std::size_t listLength(Socket const* head);
    bool dispatchTcp(tovaro_tcp_socket* socket);
    bool dispatchUdp(tovaro_udp_socket* socket);
    void acceptOn(listener const& l);

    VEPBackend& owner_;
    os_socket_poller_t poller_;
    UserNetHostWait& hostWait_;
    UserNetProxy::Stack* stack_ = nullptr;
    unsigned dumpMask_ = 0;
    std::string dumpText_;
    std::vector<listener> listeners_;
    std::uint64_t start_;
    std::uint64_t now_ = 0;
    tovaro_tcp_socket* tcpHead_ = nullptr;
    tovaro_udp_socket* udpHead_ = nullptr;
};

#endif
