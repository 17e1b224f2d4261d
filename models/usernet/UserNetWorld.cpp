#include "models/usernet/UserNetWorld.h"

#include "Framework/zg/objects/Component.h"
#include "models/ethernet_backend/VEPBackend.h"
#include "models/usernet/Messages.h"
#include "models/usernet/Stack.h"
#include "models/usernet/UserNetHostWait.h"

#include <algorithm>
#include <cstdio>

namespace UserNetWorld_cpp {

using UserNetProxy::ipv4_address;

constexpr std::uint64_t kLongestWaitMs = 2147483647;
constexpr ipv4_address kLoopback = 0x7F000001u;

os_ipv4_address osAddress(ipv4_address address)
{
    return os_ipv4_address{{static_cast<std::uint8_t>(address >> 24), static_cast<std::uint8_t>(address >> 16),
                            static_cast<std::uint8_t>(address >> 8), static_cast<std::uint8_t>(address)}};
}

ipv4_address fromOs(os_ipv4_address const& address)
{
    return static_cast<ipv4_address>(address.bytes[0]) << 24 | static_cast<ipv4_address>(address.bytes[1]) << 16 |
           static_cast<ipv4_address>(address.bytes[2]) << 8 | address.bytes[3];
}

std::string dotted(ipv4_address address)
{
    return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 0xFF) + "." +
           std::to_string((address >> 8) & 0xFF) + "." + std::to_string(address & 0xFF);
}

int connectState(os_socket_status status)
{
    switch (status) {
    case os_socket_ok:
        return UserNetProxy::host_tcp_socket::connected;
    case os_socket_would_block:
        return UserNetProxy::host_tcp_socket::connecting;
    case os_socket_unreachable:
        return UserNetProxy::host_tcp_socket::unreachable;
    case os_socket_refused:
        return UserNetProxy::host_tcp_socket::refused;
    case os_socket_timed_out:
        return UserNetProxy::host_tcp_socket::timed_out;
    default:
        return UserNetProxy::host_tcp_socket::failed;
    }
}

}  // namespace UserNetWorld_cpp

UserNetForwardHost::~UserNetForwardHost() = default;

tovaro_tcp_socket::tovaro_tcp_socket(UserNetWorld* world, UserNetProxy::socket_callback_receiver* connection,
                                     os_socket_t handle, int state)
    : world_(world), state_(state), connection_(connection), handle_(handle)
{
    if (world_ != nullptr)
        world_->link(this);
}

tovaro_tcp_socket::~tovaro_tcp_socket()
{
    if (world_ != nullptr)
        world_->unlink(this);
    if (handle_ != os_invalid_socket)
        os_socket_close(handle_);
}

// The stream is read so that the urgent byte keeps its place: a normal
// receive stops in front of the mark, and at the mark the urgent byte is taken
// out of band before any normal receive, which would pass over it. The byte
// is only ever returned as the last byte of a read, which is where the
// connection puts its urgent mark.
std::uint32_t tovaro_tcp_socket::read(std::uint8_t* buffer, std::uint32_t length, bool* urgent, int* status)
{
    *status = 1;
    if (urgent != nullptr && length < 2)
        return 0;
    if (atMark()) {
        std::size_t got = 0;
        os_socket_status const oob = urgent != nullptr
                                         ? os_socket_receive_urgent(handle_, buffer, 1, &got)
                                         : os_socket_receive_urgent(handle_, buffer, 1, &got, /*peek=*/true);
        if (oob == os_socket_ok && got == 1) {
            if (urgent == nullptr)
                return 0;  // left for the urgent read the poller announces with it
            *urgent = true;
            return 1;
        }
        // None pending (taken already, or not yet arrived) or the peer ended
        // before it: the normal receive below tells which.
        if (oob != os_socket_ok && oob != os_socket_would_block && oob != os_socket_interrupted)
            return fail(status);
    }
    std::size_t count = 0;
    os_socket_status const result = os_socket_receive(handle_, buffer, urgent != nullptr ? length - 1 : length, &count);
    if (result == os_socket_would_block || result == os_socket_interrupted)
        return 0;
    if (result != os_socket_ok)
        return fail(status);
    if (count == 0) {
        *status = 0;
        return 0;
    }
    if (urgent != nullptr && atMark()) {
        // The receive stopped at the mark: the urgent byte follows in order.
        // Anything but the byte leaves it to the next read.
        std::size_t got = 0;
        if (os_socket_receive_urgent(handle_, buffer + count, 1, &got) == os_socket_ok && got == 1) {
            *urgent = true;
            ++count;
        }
    }
    return static_cast<std::uint32_t>(count);
}

bool tovaro_tcp_socket::atMark() const
{
    bool mark = false;
    return os_socket_at_mark(handle_, &mark) == os_socket_ok && mark;
}

std::uint32_t tovaro_tcp_socket::fail(int* status)
{
    *status = -1;
    state_ = failed;
    return 0;
}

std::uint32_t tovaro_tcp_socket::write(std::uint8_t const* data, std::uint32_t length, bool urgent, int* status)
{
    std::size_t sent = 0;
    os_socket_status const result =
        urgent ? os_socket_send_urgent(handle_, data, length, &sent) : os_socket_send(handle_, data, length, &sent);
    *status = 1;
    if (result == os_socket_would_block || result == os_socket_interrupted) {
        writeBlocked_ = true;
        return 0;
    }
    if (result != os_socket_ok) {
        *status = -1;
        state_ = failed;
        return 0;
    }
    return static_cast<std::uint32_t>(sent);
}

void tovaro_tcp_socket::shutdownSend()
{
    if (os_socket_shutdown_send(handle_) != os_socket_ok)
        state_ = failed;
}

tovaro_udp_socket::tovaro_udp_socket(UserNetWorld* world, UserNetProxy::socket_callback_receiver* flow,
                                     os_socket_t handle)
    : world_(world), flow_(flow), handle_(handle)
{
    if (world_ != nullptr)
        world_->link(this);
}

tovaro_udp_socket::~tovaro_udp_socket()
{
    if (world_ != nullptr)
        world_->unlink(this);
    if (handle_ != os_invalid_socket)
        os_socket_close(handle_);
}

void tovaro_udp_socket::sendTo(UserNetProxy::ipv4_address address, std::uint16_t port, std::uint8_t const* data,
                               std::uint32_t length)
{
    if (handle_ == os_invalid_socket)
        return;
    std::size_t sent = 0;
    os_socket_send_to(handle_, UserNetWorld_cpp::osAddress(address), port, data, length, &sent);
}

std::uint32_t tovaro_udp_socket::receiveFrom(UserNetProxy::ipv4_address* address, std::uint16_t* port,
                                             std::uint8_t* buffer, std::uint32_t size)
{
    if (handle_ == os_invalid_socket)
        return 0;
    std::size_t received = 0;
    os_ipv4_address from = {{0, 0, 0, 0}};
    if (os_socket_receive_from(handle_, buffer, size, &received, &from, port) != os_socket_ok)
        return 0;
    *address = UserNetWorld_cpp::fromOs(from);
    return static_cast<std::uint32_t>(received);
}

UserNetWorld::UserNetWorld(VEPBackend& owner, os_socket_poller_t poller, UserNetHostWait& hostWait,
                           std::string const& dumpTags)
    : owner_(owner), poller_(poller), hostWait_(hostWait), start_(hostWait.nowMs())
{
    std::size_t begin = 0;
    while (begin <= dumpTags.size()) {
        std::size_t end = dumpTags.find(',', begin);
        if (end == std::string::npos)
            end = dumpTags.size();
        std::string const tag = dumpTags.substr(begin, end - begin);
        for (unsigned t = 0; t < UserNetProxy::dump_tag_count; ++t) {
            if (tag == UserNetProxy::dumpTagName(static_cast<UserNetProxy::dump_tag>(t)))
                dumpMask_ |= 1u << t;
        }
        begin = end + 1;
    }
}

UserNetWorld::~UserNetWorld()
{
    for (listener const& l : listeners_)
        os_socket_close(l.socket);
    // Sockets still owned by connections or flows are closed with them; they
    // only forget the world here.
    while (tcpHead_ != nullptr) {
        tovaro_tcp_socket* s = tcpHead_;
        unlink(s);
        s->world_ = nullptr;
    }
    while (udpHead_ != nullptr) {
        tovaro_udp_socket* s = udpHead_;
        unlink(s);
        s->world_ = nullptr;
    }
}

// The world's socket lists: doubly linked through the sockets' previous_ and
// next_, newest first.
template <class Socket>
void UserNetWorld::linkFront(Socket*& head, Socket* socket)
{
    socket->previous_ = nullptr;
    socket->next_ = head;
    if (head != nullptr)
        head->previous_ = socket;
    head = socket;
}

template <class Socket>
void UserNetWorld::unlinkFrom(Socket*& head, Socket* socket)
{
    if (socket->previous_ != nullptr)
        socket->previous_->next_ = socket->next_;
    else if (head == socket)
        head = socket->next_;
    if (socket->next_ != nullptr)
        socket->next_->previous_ = socket->previous_;
    socket->previous_ = nullptr;
    socket->next_ = nullptr;
}

template <class Socket>
std::size_t UserNetWorld::listLength(Socket const* head)
{
    std::size_t count = 0;
    for (Socket const* s = head; s != nullptr; s = s->next_)
        ++count;
    return count;
}

void UserNetWorld::link(tovaro_tcp_socket* socket)
{
    linkFront(tcpHead_, socket);
}

void UserNetWorld::unlink(tovaro_tcp_socket* socket)
{
    unlinkFrom(tcpHead_, socket);
}

void UserNetWorld::link(tovaro_udp_socket* socket)
{
    linkFront(udpHead_, socket);
}

void UserNetWorld::unlink(tovaro_udp_socket* socket)
{
    unlinkFrom(udpHead_, socket);
}

std::size_t UserNetWorld::tcpSocketCount() const
{
    return listLength(tcpHead_);
}

std::size_t UserNetWorld::udpSocketCount() const
{
    return listLength(udpHead_);
}

std::unique_ptr<UserNetProxy::host_tcp_socket>
UserNetWorld::connectTcp(UserNetProxy::ipv4_address address, std::uint16_t port,
                         UserNetProxy::socket_callback_receiver* connection, std::uint32_t bufferSize)
{
    os_socket_t handle = os_invalid_socket;
    if (os_socket_create_tcp(&handle) != os_socket_ok)
        return std::make_unique<tovaro_tcp_socket>(nullptr, connection, os_invalid_socket,
                                                   UserNetProxy::host_tcp_socket::failed);
    int const size = static_cast<int>(std::min<std::uint32_t>(bufferSize, 0x7FFFFFFF));
    os_socket_set_buffer_sizes(handle, size, size);
    os_socket_set_nonblocking(handle, true);
    int const state =
        UserNetWorld_cpp::connectState(os_socket_connect(handle, UserNetWorld_cpp::osAddress(address), port));
    return std::make_unique<tovaro_tcp_socket>(this, connection, handle, state);
}

std::unique_ptr<UserNetProxy::host_udp_socket> UserNetWorld::openUdp(UserNetProxy::socket_callback_receiver* flow)
{
    os_socket_t handle = os_invalid_socket;
    if (os_socket_create_udp(&handle) == os_socket_ok) {
        if (os_socket_set_nonblocking(handle, true) != os_socket_ok ||
            os_socket_bind(handle, os_ipv4_address{{0, 0, 0, 0}}, 0) != os_socket_ok) {
            os_socket_close(handle);
            handle = os_invalid_socket;
        }
    }
    return std::make_unique<tovaro_udp_socket>(this, flow, handle);
}

bool UserNetWorld::deliverFrame(std::uint8_t const* data, std::uint32_t length)
{
    return owner_.enqueueToGuest(data, length);
}

void UserNetWorld::dump(std::uint8_t const* data, std::uint32_t length, UserNetProxy::dump_tag tag)
{
    if ((dumpMask_ & (1u << tag)) == 0)
        return;
    static char const hex[] = "0123456789abcdef";
    dumpText_.clear();
    dumpText_ += "#" + std::to_string(now_) + " " + UserNetProxy::dumpTagName(tag) + ":\n";
    for (std::uint32_t line = 0; line < length; line += 16) {
        char offset[16];
        std::snprintf(offset, sizeof offset, "%06x  ", line);
        dumpText_ += offset;
        std::uint32_t const count = std::min<std::uint32_t>(16, length - line);
        for (std::uint32_t i = 0; i < 16; ++i) {
            if (i < count) {
                dumpText_ += ' ';
                dumpText_ += hex[data[line + i] >> 4];
                dumpText_ += hex[data[line + i] & 0x0F];
            } else {
                dumpText_ += "   ";
            }
        }
        dumpText_ += " | ";
        for (std::uint32_t i = 0; i < count; ++i) {
            std::uint8_t const c = data[line + i];
            dumpText_ += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '.';
        }
        dumpText_ += " |\n";
    }
    std::fwrite(dumpText_.data(), 1, dumpText_.size(), stdout);
    std::fflush(stdout);
}

std::uint16_t UserNetWorld::addListener(UserNetProxy::ipv4_address bind, std::uint16_t port,
                                        UserNetProxy::ipv4_address guest, std::uint16_t guestPort)
{
    namespace msg = usernet::msg;
    os_socket_t handle = os_invalid_socket;
    if (os_socket_create_tcp(&handle) != os_socket_ok) {
        owner_.report(zg::Component::kSeverityWarning, msg::kNoListenerSocket);
        return 0;
    }
    os_socket_set_nonblocking(handle, true);
    // A port whose earlier connections linger may be taken again at once; one
    // another socket listens on stays taken.
    os_socket_set_reuse_address(handle);
    std::string const address = UserNetWorld_cpp::dotted(bind);
    bool const any = bind == 0;
    std::uint32_t bound = 0;
    bool ok = false;
    for (std::uint32_t attempt = 0; attempt < 100 && port + attempt <= 65535; ++attempt) {
        bound = port + attempt;
        if (os_socket_bind(handle, UserNetWorld_cpp::osAddress(bind), static_cast<std::uint16_t>(bound)) ==
            os_socket_ok) {
            ok = true;
            break;
        }
        owner_.report(zg::Component::kSeverityWarning,
                      any ? msg::kBindPortBegin + std::to_string(bound) + msg::kQuoteEnd
                          : msg::kBindAddressBegin + address + ":" + std::to_string(bound) + msg::kQuoteEnd);
    }
    if (!ok) {
        os_socket_close(handle);
        return 0;
    }
    if (os_socket_listen(handle, 5) != os_socket_ok) {
        owner_.report(zg::Component::kSeverityWarning,
                      any ? msg::kListenPortBegin + std::to_string(bound) + msg::kQuoteEnd
                          : msg::kListenAddressBegin + address + ":" + std::to_string(bound) + msg::kQuoteEnd);
        os_socket_close(handle);
        return 0;
    }
    if (bound == 0) {
        std::uint16_t actual = 0;
        os_socket_local_port(handle, &actual);
        bound = actual;
    }
    listeners_.push_back(listener{handle, guest, guestPort, 0});
    return static_cast<std::uint16_t>(bound);
}

bool UserNetWorld::waitAndDispatch()
{
    using UserNetWorld_cpp::kLongestWaitMs;
    os_socket_poller_clear(poller_);
    bool limited = false;
    std::uint64_t limit = 0;
    bool writeTurn = false;
    auto lowerLimit = [&](UserNetProxy::socket_callback_receiver* receiver) {
        std::uint64_t deadline = 0;
        if (receiver->nextDeadline(&deadline) && deadline > now_ && (!limited || deadline - now_ < limit)) {
            limit = deadline - now_;
            limited = true;
        }
    };
    for (tovaro_tcp_socket* s = tcpHead_; s != nullptr; s = s->next_) {
        UserNetProxy::socket_callback_receiver* c = s->connection_;
        unsigned interest = 0;
        if (c->wantsRead())
            interest |= os_socket_ready_read | os_socket_ready_urgent;
        if (s->state_ == UserNetProxy::host_tcp_socket::connecting)
            interest |= os_socket_ready_write;
        if (c->wantsWrite()) {
            if (s->writeBlocked_)
                interest |= os_socket_ready_write;
            else
                writeTurn = true;  // its turn comes without waiting
        }
        s->events_ = 0;
        s->eventsRead_ = false;
        s->wroteThisPass_ = false;
        s->timedThisPass_ = false;
        s->polled_ = interest != 0 && s->handle_ != os_invalid_socket;
        if (s->polled_)
            s->pollIndex_ = os_socket_poller_add_interest(poller_, s->handle_, interest);
        lowerLimit(c);
    }
    for (tovaro_udp_socket* u = udpHead_; u != nullptr; u = u->next_) {
        UserNetProxy::socket_callback_receiver* f = u->flow_;
        unsigned interest = 0;
        if (f->wantsRead())
            interest |= os_socket_ready_read;
        if (f->wantsWrite())
            interest |= os_socket_ready_write;
        u->events_ = 0;
        u->eventsRead_ = false;
        u->timedThisPass_ = false;
        u->polled_ = interest != 0 && u->handle_ != os_invalid_socket;
        if (u->polled_)
            u->pollIndex_ = os_socket_poller_add_interest(poller_, u->handle_, interest);
        lowerLimit(f);
    }
    for (listener& l : listeners_)
        l.pollIndex = os_socket_poller_add_interest(poller_, l.socket, os_socket_ready_read);

    std::uint64_t const wait = writeTurn ? 0 : (!limited || limit >= kLongestWaitMs) ? kLongestWaitMs : limit;
    bool woken = false;
    os_socket_status const status = hostWait_.wait(poller_, static_cast<int>(wait), &woken);
    if (status == os_socket_timed_out && !writeTurn) {
        now_ += wait;
    } else {
        std::uint64_t const clock = hostWait_.nowMs() - start_;
        now_ = std::max(now_, clock);
    }

    // A call may destroy its socket: after every call the scan starts again
    // from the head. Each socket acts at most once per kind of call in a
    // pass, so the scans end.
    for (tovaro_tcp_socket* s = tcpHead_; s != nullptr;)
        s = dispatchTcp(s) ? tcpHead_ : s->next_;
    for (tovaro_udp_socket* u = udpHead_; u != nullptr;)
        u = dispatchUdp(u) ? udpHead_ : u->next_;
    // Accepting adds sockets, never listeners: the list stays as polled.
    for (std::size_t i = 0; i < listeners_.size(); ++i) {
        if ((os_socket_poller_ready(poller_, listeners_[i].pollIndex) & os_socket_ready_read) != 0)
            acceptOn(listeners_[i]);
    }
    return true;
}

bool UserNetWorld::dispatchTcp(tovaro_tcp_socket* s)
{
    if (!s->eventsRead_) {
        s->events_ = s->polled_ ? os_socket_poller_ready(poller_, s->pollIndex_) : 0;
        s->eventsRead_ = true;
    }
    UserNetProxy::socket_callback_receiver* c = s->connection_;
    unsigned const settled = os_socket_ready_write | os_socket_ready_error | os_socket_ready_closed;
    if (s->state_ == UserNetProxy::host_tcp_socket::connecting && (s->events_ & settled) != 0) {
        os_socket_status const result = os_socket_connect_result(s->handle_);
        s->state_ = UserNetWorld_cpp::connectState(result);
        if (s->state_ == UserNetProxy::host_tcp_socket::connecting)
            s->state_ = UserNetProxy::host_tcp_socket::failed;
        s->events_ &= ~os_socket_ready_write;
        c->onConnected();
        return true;
    }
    if (c->wantsRead()) {
        if ((s->events_ & os_socket_ready_urgent) != 0) {
            s->events_ &= ~os_socket_ready_urgent;
            c->onReadable(true);
            return true;
        }
        unsigned const readable = os_socket_ready_read | os_socket_ready_closed | os_socket_ready_error;
        if ((s->events_ & readable) != 0) {
            s->events_ &= ~readable;
            c->onReadable(false);
            return true;
        }
    }
    if ((s->events_ & os_socket_ready_write) != 0) {
        s->events_ &= ~os_socket_ready_write;
        s->writeBlocked_ = false;
    }
    if (!s->wroteThisPass_ && !s->writeBlocked_ && c->wantsWrite()) {
        s->wroteThisPass_ = true;
        c->onWritable();
        return true;
    }
    std::uint64_t deadline = 0;
    if (!s->timedThisPass_ && c->nextDeadline(&deadline) && now_ >= deadline) {
        s->timedThisPass_ = true;
        c->onTimer();
        return true;
    }
    return false;
}

bool UserNetWorld::dispatchUdp(tovaro_udp_socket* u)
{
    if (!u->eventsRead_) {
        u->events_ = u->polled_ ? os_socket_poller_ready(poller_, u->pollIndex_) : 0;
        u->eventsRead_ = true;
    }
    UserNetProxy::socket_callback_receiver* f = u->flow_;
    if (f->wantsRead() && (u->events_ & os_socket_ready_read) != 0) {
        u->events_ &= ~os_socket_ready_read;
        f->onReadable(false);
        return true;
    }
    if (f->wantsWrite() && (u->events_ & os_socket_ready_write) != 0) {
        u->events_ &= ~os_socket_ready_write;
        f->onWritable();
        return true;
    }
    std::uint64_t deadline = 0;
    if (!u->timedThisPass_ && f->nextDeadline(&deadline) && now_ >= deadline) {
        u->timedThisPass_ = true;
        f->onTimer();
        return true;
    }
    return false;
}

void UserNetWorld::acceptOn(listener const& l)
{
    os_socket_t handle = os_invalid_socket;
    os_ipv4_address peer = {{0, 0, 0, 0}};
    std::uint16_t peerPort = 0;
    if (os_socket_accept(l.socket, &handle, &peer, &peerPort) != os_socket_ok)
        return;
    os_socket_set_nonblocking(handle, true);
    if (stack_ == nullptr) {
        os_socket_close(handle);
        return;
    }
    UserNetProxy::ipv4_address source = UserNetWorld_cpp::fromOs(peer);
    if (source == UserNetWorld_cpp::kLoopback)
        source = stack_->ipv4.hostAlias();
    // The connection is made with the socket: the socket learns it after.
    auto socket = std::make_unique<tovaro_tcp_socket>(this, nullptr, handle, UserNetProxy::host_tcp_socket::connected);
    tovaro_tcp_socket* raw = socket.get();
    if (auto* connection = stack_->tcp.acceptForwarded(l.guest, l.guestPort, source, peerPort, std::move(socket))) {
        raw->setConnection(connection);
        connection->output(0);
    }
}
