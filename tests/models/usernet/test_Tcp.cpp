/*
 * Plays a guest's side of TCP, segment by segment, against the user-mode stack and checks both the
 * frames it answers with and what reaches the host socket. Nothing runs by itself: a test sets the
 * clock in s.world.time, changes the host socket's record through host(), and then calls
 * onConnected(), onReadable(), onWritable() or onTimer() as the world would. Frames sent to the
 * guest collect until out() fetches them, so a test empties them before the step it wants to
 * observe. Most tests begin with open(), which leaves the stack's initial sequence number in
 * ourIsn; later sequence and acknowledgment numbers are counted from it and from kGuestIsn.
 */
#include "models/usernet/Stack.h"

#include "tests/models/usernet/UserNetTestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace usernet_test;
using guest::Bytes;
using guest::Frame;
using Connection = UserNetProxy::TCP<UserNetProxy::IPv4>::connection;
using State = UserNetProxy::host_tcp_socket;

constexpr unsigned kGuestPort = 40000;
constexpr std::uint32_t kGuestIsn = 1000;

Bytes bytesOf(std::string const& text)
{
    return Bytes(text.begin(), text.end());
}

std::string textOf(Bytes const& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// Fixture with one stack and a guest that the stack already knows. The helpers use one guest port
// and, unless told otherwise, kOutside port 80, so a test has one connection at a time under that
// key and can open it again once the earlier one has ended.
class TcpTest : public StackTest
{
protected:
    explicit TcpTest(std::uint32_t offload = 0, UserNetProxy::option_list options = {})
        : StackTest(offload, std::move(options))
    {
        learnGuest();
    }

    /// A segment from the guest's port to the remote port 80.
    void segment(unsigned flags, std::uint32_t seq, std::uint32_t ack, Bytes const& data = Bytes(),
                 unsigned window = 65535, Bytes const& options = Bytes(), std::uint32_t remote = kOutside,
                 unsigned remotePort = 80, unsigned urgent = 0)
    {
        send(kGuest, remote, 6,
             guest::tcp(kGuest, remote, kGuestPort, remotePort, seq, ack, flags, window, data, options, urgent));
    }
    /// The guest's SYN; returns the stack's answers.
    std::vector<Frame> syn(unsigned mss = 1460, unsigned shift = 0, unsigned window = 65535)
    {
        segment(guest::SYN, kGuestIsn, 0, Bytes(), window, guest::synOptions(mss, shift));
        return out();
    }
    /// A whole handshake with a host that connects at once; the connection.
    Connection* open(unsigned mss = 1460, unsigned window = 65535)
    {
        std::vector<Frame> const answer = syn(mss);
        EXPECT_EQ(1u, answer.size());
        if (answer.empty())
            return nullptr;
        ourIsn = answer[0].seq;
        segment(guest::ACK, kGuestIsn + 1, ourIsn + 1, Bytes(), window);
        EXPECT_TRUE(out().empty());
        return connection();
    }
    // Looks the connection up afresh by guest address, remote address, guest port and remote port.
    // Null means it has ended, and a pointer fetched earlier must then not be used.
    Connection* connection(std::uint32_t remote = kOutside, unsigned remotePort = 80)
    {
        return s.stack.tcp.find({kGuest, remote, kGuestPort, remotePort});
    }
    // The record of the newest host socket. It can still be read after its connection has ended,
    // which is how tests see that the socket was closed. At least one connect must have happened
    // before.
    zg_test::TcpRecord& host() { return *s.world.tcp.back(); }
    /// What the world does for a connection that is due: its write turn,
    /// then its timer.
    void serve(Connection* c)
    {
        if (c->wantsWrite())
            c->onWritable();
        std::uint64_t deadline = 0;
        // The write may have ended the connection, so c is compared with a fresh lookup before it
        // is used again. The lookup uses the default remote, so the timer part works only for
        // connections to kOutside port 80.
        if (connection() == c && c->nextDeadline(&deadline) && s.world.time >= deadline)
            c->onTimer();
    }

    std::uint32_t ourIsn = 0;
};

// While the host connect is pending the guest hears nothing; the SYN-ACK leaves only once
// onConnected() finds the socket connected. The host side may go to another address than the one
// dialled: port 53 on the gateway leads to kNameServer, yet the key and the answer's source
// address stay the gateway's.
TEST_F(TcpTest, SynOpensAHostConnectionToWhatTheGuestDialled)
{
    struct Case
    {
        char const* what;
        std::uint32_t destination;
        unsigned port;
        unsigned window;
        unsigned shift;
        std::uint32_t hostAddress;
        // Size asked of the host socket: the guest's window scaled by the shift in its SYN. 29,200
        // << 7 is 3,737,600 bytes.
        std::uint32_t bufferSize;
    };
    Case const cases[] = {
        {"an outside address", ip(192, 0, 2, 10), 80, 29200, 7, ip(192, 0, 2, 10), 29200u << 7},
        {"the gateway's name service", kGateway, 53, 8192, 0, kNameServer, 8192},
    };
    unsigned sourcePort = 41000;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        s.world.nextTcpState = State::connecting;
        // A new port for each case gives each its own key, so the connection from the case before
        // does not catch the SYN.
        ++sourcePort;
        send(kGuest, c.destination, 6,
             guest::tcp(kGuest, c.destination, sourcePort, c.port, 5000, 0, guest::SYN, c.window, Bytes(),
                        guest::synOptions(1460, c.shift)));
        EXPECT_TRUE(out().empty()) << "no answer before the host connect settles";
        zg_test::TcpRecord& record = host();
        EXPECT_EQ(c.hostAddress, record.address);
        EXPECT_EQ(c.port, record.port);
        EXPECT_EQ(c.bufferSize, record.bufferSize);
        Connection* conn = s.stack.tcp.find({kGuest, c.destination, sourcePort, c.port});
        ASSERT_NE(nullptr, conn) << "the key keeps the address the guest dialled";
        record.state = State::connected;
        conn->onConnected();
        std::vector<Frame> const frames = out();
        ASSERT_EQ(1u, frames.size());
        EXPECT_EQ(unsigned(guest::SYN | guest::ACK), frames[0].flags);
        // The SYN's number 5000 plus the one number that a SYN takes.
        EXPECT_EQ(5001u, frames[0].ack);
        EXPECT_EQ(c.destination, frames[0].ipSrc);
        EXPECT_EQ(c.port, frames[0].sport);
        EXPECT_EQ(sourcePort, frames[0].dport);
        EXPECT_TRUE(frames[0].transportChecksumOk);
        EXPECT_EQ(guest::synOptions(1460, 0), frames[0].tcpOptions);
        EXPECT_EQ(32768u, frames[0].window);
    }
}

// The reset takes its numbers from the segment it answers. With an ACK, its sequence number is the
// one acknowledged, here 99. A SYN without ACK gets sequence 0 and an acknowledgment of 7777 + 1 =
// 7778. A lone FIN gets zeros and no ACK flag. A reset is not answered, as otherwise two ends
// could reset each other without end.
TEST_F(TcpTest, SegmentsOfNoConnectionAreReset)
{
    struct Case
    {
        char const* what;
        std::uint32_t destination;
        unsigned flags;
        bool answered;
        unsigned resetFlags;
        std::uint32_t seq;
        std::uint32_t ack;
    };
    Case const cases[] = {
        {"SYN to the gateway's port 80", kGateway, guest::SYN, true, guest::RST | guest::ACK, 0, 7778},
        {"SYN to a pool address", ip(172, 20, 51, 40), guest::SYN, true, guest::RST | guest::ACK, 0, 7778},
        {"stray ACK", kOutside, guest::ACK, true, guest::RST, 99, 0},
        {"stray FIN", kOutside, guest::FIN, true, guest::RST, 0, 0},
        {"stray RST", kOutside, guest::RST, false, 0, 0, 0},
        {"stray RST with ACK", kOutside, guest::RST | guest::ACK, false, 0, 0, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        send(kGuest, c.destination, 6, guest::tcp(kGuest, c.destination, 40100, 80, 7777, 99, c.flags, 1000));
        std::vector<Frame> const frames = out();
        ASSERT_EQ(c.answered ? 1u : 0u, frames.size());
        if (!c.answered)
            continue;
        EXPECT_EQ(c.resetFlags, frames[0].flags);
        EXPECT_EQ(c.seq, frames[0].seq);
        EXPECT_EQ(c.ack, frames[0].ack);
        EXPECT_EQ(0u, frames[0].window);
        EXPECT_EQ(c.destination, frames[0].ipSrc);
        EXPECT_EQ(80u, frames[0].sport);
    }
    // A SYN that is turned away leaves no connection behind either.
    EXPECT_EQ(0u, s.stack.tcp.connectionCount());
}

// onConnected() also reports a connect that failed; the socket's state then decides what the guest
// is told. Whatever the kind, the connection is removed and the host socket closed, which lets
// each case reuse the same ports. A timeout ends in silence, so the guest sees the same as with a
// remote that does not answer.
TEST_F(TcpTest, FailedHostConnectIsToldToTheGuestByItsKind)
{
    struct Case
    {
        char const* what;
        int state;
        char const* answer;  // "reset", "icmp" or "none"
    };
    Case const cases[] = {
        {"refused", State::refused, "reset"},
        {"error", State::failed, "reset"},
        {"unreachable", State::unreachable, "icmp"},
        {"timed out", State::timed_out, "none"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        s.world.nextTcpState = State::connecting;
        ASSERT_TRUE(syn().empty());
        host().state = c.state;
        connection()->onConnected();
        std::vector<Frame> const frames = out();
        EXPECT_EQ(nullptr, connection());
        EXPECT_FALSE(host().open);
        if (std::string(c.answer) == "none") {
            EXPECT_TRUE(frames.empty());
            continue;
        }
        ASSERT_EQ(1u, frames.size());
        if (std::string(c.answer) == "reset") {
            EXPECT_EQ(unsigned(guest::RST | guest::ACK), frames[0].flags);
            EXPECT_EQ(0u, frames[0].seq);
            EXPECT_EQ(kGuestIsn + 1, frames[0].ack) << "one past the guest's initial sequence number";
        } else {
            // Type 3, code 1 is "host unreachable". It comes from the gateway, as from a router on
            // the way, and not from the address dialled.
            EXPECT_EQ(3u, frames[0].icmpType);
            EXPECT_EQ(1u, frames[0].icmpCode);
            EXPECT_EQ(kGateway, frames[0].ipSrc);
            Bytes const synDatagram = guest::ipv4(kGuest, kOutside, 6,
                                                  guest::tcp(kGuest, kOutside, kGuestPort, 80, kGuestIsn, 0, guest::SYN,
                                                             65535, Bytes(), guest::synOptions(1460, 0)));
            // The first four bytes are the unused word of the ICMP header; after them comes the
            // guest's whole datagram, options included.
            EXPECT_EQ(synDatagram, Bytes(frames[0].data.begin() + 4, frames[0].data.end())) << "quotes the SYN";
        }
    }
    // Here the state is already final when the SYN arrives, so no onConnected() call is needed.
    s.world.nextTcpState = State::refused;
    std::vector<Frame> const atOnce = syn();
    ASSERT_EQ(1u, atOnce.size()) << "a refusal known at once is answered at once";
    EXPECT_EQ(unsigned(guest::RST | guest::ACK), atOnce[0].flags);
}

// One row of the table below: what goes into the stack and the SYN, then the values expected in
// the connection.
struct OptionCase
{
    char const* what;
    // In the rows, 1 raises the limit towards the host to 262,144 bytes. 4 raises the limits
    // towards the guest and in flight to the same value, and the segment size to 65,464.
    std::uint32_t offload;
    UserNetProxy::option_list options;
    // From the guest's SYN; 0 makes the stack use 536.
    unsigned mss;
    unsigned shift;
    // Bytes held on the way from host to guest, set by tcp.recv_buffer: "recv" is seen from the
    // host socket. 1g is cut to 536,870,912, and 0 leaves the default of 32,768.
    std::uint32_t toGuestLimit;
    // Bytes held on the way from guest to host, set by tcp.send_buffer. 100 is raised to 256.
    std::uint32_t toHostLimit;
    // The smallest shift that fits toHostLimit into the 16-bit window field. For 262,144 it is 3:
    // shifted by 2 it would be 65,536, one too many, and by 3 it is 32,768.
    int windowShift;
    // Three segments by default: 3 x 1460 = 4380, or 3 x 536 = 1608. A tcp.recv_limit of 50 with
    // an MSS of 100 still gives 300, and a value too large to count leaves the default.
    std::uint32_t inFlight;
    std::uint32_t segmentSize;
    bool delayedAck;
    // Milliseconds. Turning delayed acknowledgments off clears only the flag; this stays at 18.
    std::uint64_t ackDelay;
    // Milliseconds. A negative option value leaves the default of 8.
    std::uint64_t forwardWait;
    // The guest's shift, held to at most 14, the largest that TCP window scaling permits: 15
    // becomes 14.
    std::uint32_t guestShift;
};

class TcpOptions : public ::testing::TestWithParam<OptionCase>
{};

// Each row needs a stack of its own because options and offloads are given when it is built. The
// host connects at once, so the last frame is the SYN-ACK; it announces an MSS of 1460 whatever
// the guest's own MSS was.
TEST_P(TcpOptions, OptionsOffloadsAndTheSynSetTheConnection)
{
    OptionCase const& c = GetParam();
    zg_test::StackOnDouble s(c.offload, c.options);
    s.receive(guest::ethernet(guest::kBroadcastMac, guest::kGuestMac, 0x0806,
                              guest::arp(1, guest::kGuestMac, kGuest, guest::Mac{}, kGateway)));
    s.receive(guest::ipFrame(guest::ipv4(kGuest, kOutside, 6,
                                         guest::tcp(kGuest, kOutside, kGuestPort, 80, 1, 0, guest::SYN, 1000, Bytes(),
                                                    guest::synOptions(c.mss, c.shift)))));
    Connection const* conn = s.stack.tcp.find({kGuest, kOutside, kGuestPort, 80});
    ASSERT_NE(nullptr, conn);
    EXPECT_EQ(c.toGuestLimit, conn->to_guest_limit);
    EXPECT_EQ(c.toHostLimit, conn->to_host_limit);
    EXPECT_EQ(c.windowShift, conn->window_shift);
    EXPECT_EQ(c.inFlight, conn->in_flight_limit);
    EXPECT_EQ(c.segmentSize, conn->segment_size);
    EXPECT_EQ(c.delayedAck, conn->delayed_ack);
    EXPECT_EQ(c.ackDelay, conn->ack_delay);
    EXPECT_EQ(c.forwardWait, conn->forward_wait);
    EXPECT_EQ(c.guestShift, conn->guest_window_shift);
    Frame const synAck = guest::parse(s.world.frames.back());
    EXPECT_EQ(guest::synOptions(1460, static_cast<unsigned>(c.windowShift)), synAck.tcpOptions);
}

// Cases are named by index, since the labels contain spaces and commas, which test names must not
// have.
INSTANTIATE_TEST_SUITE_P(
    Cases, TcpOptions,
    ::testing::Values(OptionCase{"defaults", 0, {}, 1460, 7, 32768, 32768, 0, 4380, 1460, true, 18, 8, 7},
                      OptionCase{"send offload", 1, {}, 1460, 0, 32768, 262144, 3, 4380, 1460, true, 18, 8, 0},
                      OptionCase{"receive offload", 4, {}, 1460, 15, 262144, 32768, 0, 262144, 65464, true, 18, 8, 14},
                      OptionCase{"tiny and huge buffers",
                                 0,
                                 {{"tcp.send_buffer", "100"}, {"tcp.recv_buffer", "1g"}},
                                 1460,
                                 0,
                                 536870912,
                                 256,
                                 0,
                                 4380,
                                 1460,
                                 true,
                                 18,
                                 8,
                                 0},
                      OptionCase{"zero keeps the default",
                                 0,
                                 {{"tcp.recv_buffer", "0"}, {"tcp.send_buffer", "1m"}},
                                 1460,
                                 0,
                                 32768,
                                 1048576,
                                 5,
                                 4380,
                                 1460,
                                 true,
                                 18,
                                 8,
                                 0},
                      OptionCase{"in-flight limit too large to count",
                                 0,
                                 {{"tcp.recv_limit", "5000000g"}},
                                 1460,
                                 0,
                                 32768,
                                 32768,
                                 0,
                                 4380,
                                 1460,
                                 true,
                                 18,
                                 8,
                                 0},
                      OptionCase{"in-flight limit below one segment",
                                 0,
                                 {{"tcp.recv_limit", "50"}},
                                 100,
                                 0,
                                 32768,
                                 32768,
                                 0,
                                 300,
                                 100,
                                 true,
                                 18,
                                 8,
                                 0},
                      OptionCase{"delayed acknowledgment off, forward wait 20",
                                 0,
                                 {{"tcp.dack", "off"}, {"tcp.forward_wait", "20"}},
                                 1460,
                                 0,
                                 32768,
                                 32768,
                                 0,
                                 4380,
                                 1460,
                                 false,
                                 18,
                                 20,
                                 0},
                      OptionCase{"delayed acknowledgment of 40 ms, bad forward wait",
                                 0,
                                 {{"tcp.dack", "40"}, {"tcp.forward_wait", "-3"}},
                                 1460,
                                 0,
                                 32768,
                                 32768,
                                 0,
                                 4380,
                                 1460,
                                 true,
                                 40,
                                 8,
                                 0},
                      OptionCase{"maximum segment size 0", 0, {}, 0, 0, 32768, 32768, 0, 1608, 536, true, 18, 8, 0}),
    [](::testing::TestParamInfo<OptionCase> const& info) { return "case" + std::to_string(info.index); });

// Two separate delays run from the segment's arrival at 100: the forward wait of 8 ms ends at 108
// and the acknowledgment delay of 18 ms at 118. At 107 neither has passed.
TEST_F(TcpTest, GuestDataWaitsForPushOrTheForwardWait)
{
    Connection* c = open();
    ASSERT_NE(nullptr, c);
    s.world.time = 100;
    segment(guest::ACK, kGuestIsn + 1, ourIsn + 1, bytesOf("no push "));
    EXPECT_FALSE(c->wantsWrite());
    EXPECT_TRUE(out().empty()) << "a delayed acknowledgment";
    s.world.time = 107;
    serve(c);
    EXPECT_EQ("", host().written);
    s.world.time = 108;
    serve(c);
    // A second call, because data released by the timer in the first one has its write turn only
    // here.
    serve(c);
    EXPECT_EQ("no push ", host().written) << "written 8 ms after it came";
    std::vector<Frame> frames = out();
    EXPECT_TRUE(frames.empty()) << "the window update waits for the delayed acknowledgment";
    s.world.time = 118;
    serve(c);
    frames = out();
    ASSERT_EQ(1u, frames.size());
    // The SYN's one number plus the 8 bytes of "no push ", so the next segment starts at kGuestIsn
    // + 9.
    EXPECT_EQ(kGuestIsn + 1 + 8, frames[0].ack);

    segment(guest::ACK | guest::PSH, kGuestIsn + 9, ourIsn + 1, bytesOf("pushed"));
    EXPECT_TRUE(c->wantsWrite()) << "data with PSH is written at once";
    serve(c);
    EXPECT_EQ("no push pushed", host().written);
}

// The delay covers only data that arrives in order. A segment that leaves a gap is answered at
// once with the number still expected, which tells the guest what to send again.
TEST_F(TcpTest, AcknowledgmentsFollowTheDelayedAcknowledgmentSetting)
{
    struct Case
    {
        char const* what;
        UserNetProxy::option_list options;
        std::size_t immediate;
    };
    Case const cases[] = {{"delayed", {}, 0}, {"off", {{"tcp.dack", "off"}}, 1}};
    for (Case const& k : cases) {
        SCOPED_TRACE(k.what);
        zg_test::StackOnDouble s2(0, k.options);
        s2.receive(guest::ethernet(guest::kBroadcastMac, guest::kGuestMac, 0x0806,
                                   guest::arp(1, guest::kGuestMac, kGuest, guest::Mac{}, kGateway)));
        auto tcp = [&](unsigned flags, std::uint32_t seq, std::uint32_t ack, Bytes const& data) {
            s2.receive(
                guest::ipFrame(guest::ipv4(kGuest, kOutside, 6,
                                           guest::tcp(kGuest, kOutside, kGuestPort, 80, seq, ack, flags, 65535, data,
                                                      flags & guest::SYN ? guest::synOptions(1460, 0) : Bytes()))));
        };
        tcp(guest::SYN, kGuestIsn, 0, Bytes());
        // take() hands over the collected frames and empties the list, so the count after the
        // first data segment does not include this SYN-ACK.
        std::uint32_t const isn = guest::parse(s2.world.take().back()).seq;
        tcp(guest::ACK, kGuestIsn + 1, isn + 1, Bytes());
        tcp(guest::ACK | guest::PSH, kGuestIsn + 1, isn + 1, bytesOf("in order"));
        EXPECT_EQ(k.immediate, s2.world.take().size());
        // "in order" fills kGuestIsn + 1 to + 8, so a segment at + 100 leaves a gap from + 9 on.
        tcp(guest::ACK | guest::PSH, kGuestIsn + 100, isn + 1, bytesOf("beyond"));
        auto const frames = s2.world.take();
        ASSERT_EQ(1u, frames.size()) << "a segment beyond the next expected number is acknowledged at once";
        EXPECT_EQ(kGuestIsn + 1 + 8, guest::parse(frames[0]).ack) << "and dropped";
    }
}

// Two limits hold back host data: three segments unacknowledged and the window the guest offers.
// With an MSS of 1000, 3,000 of the 5,000 bytes go first. Acknowledging them with a window of
// 1,500 lets 1,000 + 500 more go, so 4,500 have arrived at the end.
TEST_F(TcpTest, HostDataReachesTheGuestWithinWindowAndInFlightLimit)
{
    Connection* c = open(1000, 65535);
    ASSERT_NE(nullptr, c);
    std::string data(5000, 'x');
    // A running alphabet, so lost, repeated or shifted bytes show up in the comparison.
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>('a' + i % 26);
    host().incoming = data;
    // The world calls again while the host has more: the buffer starts at
    // 256 bytes and grows fourfold each time it is full.
    std::vector<Frame> frames;
    for (int i = 0; i < 10 && c->wantsRead() && !host().incoming.empty(); ++i) {
        c->onReadable(false);
        for (Frame const& f : out())
            frames.push_back(f);
    }
    std::string received;
    for (Frame const& f : frames) {
        // Each segment must start where the one before it ended.
        EXPECT_EQ(ourIsn + 1 + received.size(), f.seq);
        EXPECT_LE(f.data.size(), 1000u) << "segments of at most the guest's MSS";
        received += textOf(f.data);
    }
    EXPECT_EQ(3000u, received.size()) << "three times the MSS in flight";
    EXPECT_NE(0u, frames.back().flags & guest::PSH);
    segment(guest::ACK, kGuestIsn + 1, ourIsn + 1 + 3000, Bytes(), 1500);
    frames = out();
    ASSERT_EQ(2u, frames.size()) << "the window of 1,500 bytes: one full segment and a part";
    EXPECT_EQ(1000u, frames[0].data.size());
    EXPECT_EQ(500u, frames[1].data.size());
    for (Frame const& f : frames)
        received += textOf(f.data);
    EXPECT_EQ(data.substr(0, 4500), received);
}

// "abc" takes the numbers ourIsn + 1 to + 3. The guest acknowledges only "a" and closes its window
// at 1000, so probes are due at 1100, 1200 and 1300; 1150 is only 50 ms after the last one.
TEST_F(TcpTest, ZeroWindowIsProbedEvery100Milliseconds)
{
    Connection* c = open();
    ASSERT_NE(nullptr, c);
    host().incoming = "abc";
    c->onReadable(false);
    ASSERT_EQ(1u, out().size());
    s.world.time = 1000;
    segment(guest::ACK, kGuestIsn + 1, ourIsn + 1 + 1, Bytes(), 0);
    // Drops whatever the acknowledgment itself set off, so that the steps see only frames from the
    // timer.
    out();
    struct Step
    {
        std::uint64_t time;
        bool probe;
    };
    Step const steps[] = {{1099, false}, {1100, true}, {1150, false}, {1200, true}, {1300, true}};
    for (Step const& step : steps) {
        SCOPED_TRACE(step.time);
        s.world.time = step.time;
        std::uint64_t deadline = 0;
        if (c->nextDeadline(&deadline) && deadline <= step.time)
            c->onTimer();
        std::vector<Frame> const frames = out();
        bool probed = false;
        for (Frame const& f : frames) {
            // The byte before the next one to send, again: "c".
            if (f.data.size() == 1 && f.seq == ourIsn + 3 && textOf(f.data) == "c")
                probed = true;
        }
        EXPECT_EQ(step.probe, probed);
    }
    // Now all three bytes are acknowledged while the window stays closed, so there is no byte left
    // to repeat.
    segment(guest::ACK, kGuestIsn + 1, ourIsn + 1 + 3, Bytes(), 0);
    out();
    s.world.time = 1500;
    c->onTimer();
    std::vector<Frame> const empty = out();
    ASSERT_FALSE(empty.empty());
    EXPECT_TRUE(empty.back().data.empty()) << "with nothing waiting a segment without data goes instead";
}

// The first timeout is 3 seconds and each later one is double: 10000 + 3000 = 13000, + 6000 =
// 19000, + 12000 = 31000, and so on to 199000. Six expiries send the segment again, with the same
// number and data; the seventh, 192 seconds after the last, removes the connection without a
// reset.
TEST_F(TcpTest, RetransmissionsBackOffAndEndTheConnection)
{
    Connection* c = open();
    ASSERT_NE(nullptr, c);
    // Set before the data is read, because the first timeout counts from the moment of sending.
    s.world.time = 10000;
    host().incoming = "lost";
    c->onReadable(false);
    ASSERT_EQ(1u, out().size());
    std::uint64_t const expected[] = {13000, 19000, 31000, 55000, 103000, 199000};
    for (std::uint64_t when : expected) {
        SCOPED_TRACE(when);
        std::uint64_t deadline = 0;
        ASSERT_TRUE(c->nextDeadline(&deadline));
        EXPECT_EQ(when, deadline);
        s.world.time = when;
        c->onTimer();
        std::vector<Frame> const frames = out();
        ASSERT_EQ(1u, frames.size());
        EXPECT_EQ("lost", textOf(frames[0].data));
        EXPECT_EQ(ourIsn + 1, frames[0].seq);
    }
    std::uint64_t deadline = 0;
    ASSERT_TRUE(c->nextDeadline(&deadline));
    EXPECT_EQ(199000u + 192000u, deadline);
    s.world.time = deadline;
    c->onTimer();
    EXPECT_EQ(nullptr, connection()) << "the seventh expiry ends it";
    EXPECT_TRUE(out().empty());
}

// Once both sides have sent a FIN, the connection is kept for 120,000 ms, so late segments still
// meet it and do not start something new. The boundary is exact: it is there after 119,999 ms and
// gone one later.
TEST_F(TcpTest, BothClosesLingerTwoMinutes)
{
    Connection* c = open();
    ASSERT_NE(nullptr, c);
    host().incoming = "bye";
    host().peerClosed = true;
    c->onReadable(false);
    // The first read brings the data; the second finds the end of the stream and sends the FIN.
    c->onReadable(false);
    std::vector<Frame> frames = out();
    ASSERT_EQ(2u, frames.size());
    EXPECT_EQ("bye", textOf(frames[0].data));
    EXPECT_EQ(unsigned(guest::ACK | guest::FIN), frames[1].flags) << "the host's end of stream follows the data";
    EXPECT_EQ(ourIsn + 1 + 3, frames[1].seq);
    // Acknowledges the three data bytes and the FIN, which takes a number too.
    segment(guest::ACK | guest::FIN, kGuestIsn + 1, ourIsn + 1 + 3 + 1);
    // With no guest data waiting, the host side is shut down as soon as the FIN arrives, without a
    // write turn.
    EXPECT_TRUE(host().shutdown);
    frames = out();
    ASSERT_EQ(1u, frames.size());
    EXPECT_EQ(kGuestIsn + 2, frames[0].ack) << "the guest's FIN takes one number";
    ASSERT_TRUE(c->closing);
    EXPECT_EQ(s.world.time + 120000, c->close_deadline);
    segment(guest::SYN, kGuestIsn, 0, Bytes(), 1000, guest::synOptions(1460, 0));
    EXPECT_TRUE(out().empty()) << "a new SYN meets the lingering connection and changes nothing";
    s.world.time += 119999;
    serve(c);
    EXPECT_NE(nullptr, connection());
    s.world.time += 1;
    serve(c);
    EXPECT_EQ(nullptr, connection());
    EXPECT_FALSE(host().open);
}

// A segment beyond a gap is dropped whole, its FIN included, and not kept for later. That is why
// "world" has to be sent again after "hello" has filled the five missing bytes; only then is the
// host side shut down.
TEST_F(TcpTest, FinBeyondMissingDataWaitsForIt)
{
    Connection* c = open();
    ASSERT_NE(nullptr, c);
    segment(guest::ACK | guest::PSH | guest::FIN, kGuestIsn + 1 + 5, ourIsn + 1, bytesOf("world"));
    serve(c);
    EXPECT_FALSE(host().shutdown) << "the FIN is not taken before the data in front of it";
    EXPECT_EQ("", host().written);
    segment(guest::ACK | guest::PSH, kGuestIsn + 1, ourIsn + 1, bytesOf("hello"));
    serve(c);
    EXPECT_EQ("hello", host().written);
    segment(guest::ACK | guest::PSH | guest::FIN, kGuestIsn + 1 + 5, ourIsn + 1, bytesOf("world"));
    serve(c);
    EXPECT_EQ("helloworld", host().written);
    EXPECT_TRUE(host().shutdown);
}

// The first reset lies 4,999 past the next expected number. That is within the 32,768 bytes of
// window the stack offers by default, yet it is not taken. The second carries exactly the expected
// number and ends the connection, without an answer.
TEST_F(TcpTest, ResetEndsTheConnectionOnlyInsideTheWindow)
{
    Connection* c = open();
    ASSERT_NE(nullptr, c);
    segment(guest::RST, kGuestIsn + 5000, 0);
    EXPECT_NE(nullptr, connection()) << "a reset outside the acknowledged range is not taken";
    EXPECT_EQ(c, connection());
    segment(guest::RST, kGuestIsn + 1, 0);
    EXPECT_EQ(nullptr, connection());
    EXPECT_TRUE(out().empty());
}

// A host connection that fails once established (the peer reset it) resets
// the guest's connection; a guest takes a reset only at the next number it
// expects, which counts the bytes and the FIN sent to it.
TEST_F(TcpTest, FailedHostConnectionResetsTheGuestAtTheNumberItExpects)
{
    struct Case
    {
        char const* what;
        char const* hostSends;
        bool hostEnds;
        bool guestAcknowledges;
        bool readFails;          // else a write fails
        std::uint32_t expected;  // the guest's next number, counted from our first after the SYN
    };
    Case const cases[] = {
        {"a read after data in flight", "abc", false, false, true, 3},
        {"a read after acknowledged data", "abc", false, true, true, 3},
        {"a write", "abc", false, true, false, 3},
        {"a write after our FIN", "bye", true, false, false, 4},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        Connection* conn = open();
        ASSERT_NE(nullptr, conn);
        host().incoming = c.hostSends;
        host().peerClosed = c.hostEnds;
        conn->onReadable(false);
        // The second read finds the end of the stream and sends the FIN, which makes the expected
        // number 3 + 1 = 4.
        if (c.hostEnds)
            conn->onReadable(false);
        std::vector<Frame> frames = out();
        ASSERT_FALSE(frames.empty());
        EXPECT_EQ(c.hostSends, textOf(frames[0].data));
        if (c.guestAcknowledges)
            segment(guest::ACK, kGuestIsn + 1, ourIsn + 1 + c.expected);
        if (c.readFails) {
            host().readFails = true;
            conn->onReadable(false);
        } else {
            host().writeFails = true;
            // The acknowledgment number is the old ourIsn + 1, even where the guest has
            // acknowledged more. The reset must still count all that was sent, so the expected
            // number does not go back. PSH makes the byte due for writing at once, and the write
            // then fails in serve().
            segment(guest::ACK | guest::PSH, kGuestIsn + 1, ourIsn + 1, bytesOf("x"));
            serve(conn);
        }
        frames = out();
        ASSERT_FALSE(frames.empty());
        // An acknowledgment may come before the reset, so only the last frame is checked.
        EXPECT_EQ(unsigned(guest::RST | guest::ACK), frames.back().flags);
        EXPECT_EQ(ourIsn + 1 + c.expected, frames.back().seq);
        EXPECT_EQ(nullptr, connection());
        EXPECT_FALSE(host().open);
    }
}

// The roles are turned round: a connection accepted on the host makes the stack send the SYN, from
// the alias address to the guest's port 22. The guest's SYN-ACK is acknowledged at once with 9000
// + 1.
TEST_F(TcpTest, ForwardedConnectionOpensTowardsTheGuest)
{
    Connection* c = s.world.accept(s.stack, kGuest, 22, kHostAlias, 51000);
    ASSERT_NE(nullptr, c);
    std::vector<Frame> frames = out();
    ASSERT_EQ(1u, frames.size());
    EXPECT_EQ(unsigned(guest::SYN), frames[0].flags);
    EXPECT_EQ(kHostAlias, frames[0].ipSrc);
    EXPECT_EQ(51000u, frames[0].sport);
    EXPECT_EQ(22u, frames[0].dport);
    std::uint32_t const isn = frames[0].seq;
    // The guest answers with window 1000 and window scale 7.
    send(kGuest, kHostAlias, 6,
         guest::tcp(kGuest, kHostAlias, 22, 51000, 9000, isn + 1, guest::SYN | guest::ACK, 1000, Bytes(),
                    guest::synOptions(1460, 7)));
    EXPECT_TRUE(c->syn_acked);
    EXPECT_EQ(1000u, c->guest_window) << "a SYN's window is taken as sent";
    frames = out();
    ASSERT_EQ(1u, frames.size());
    EXPECT_EQ(unsigned(guest::ACK), frames[0].flags);
    EXPECT_EQ(9001u, frames[0].ack);
    send(kGuest, kHostAlias, 6, guest::tcp(kGuest, kHostAlias, 22, 51000, 9001, isn + 1, guest::ACK, 1000));
    // The shift from the guest's SYN-ACK applies from this segment on: 1000 << 7 is 128,000 bytes.
    EXPECT_EQ(1000u << 7, c->guest_window) << "later windows are scaled";
}

// The guest reports one of the stack's own segments as undeliverable. The stack finds the
// connection through the segment quoted in the error, closes the host socket and sends the guest
// nothing.
TEST_F(TcpTest, GuestsUnreachableErrorAboutOurSegmentEndsTheConnection)
{
    Connection* c = open();
    ASSERT_NE(nullptr, c);
    host().incoming = "data";
    c->onReadable(false);
    std::vector<Frame> const frames = out();
    ASSERT_EQ(1u, frames.size());
    // The quote is an IP header with the first 8 bytes of the TCP header: both ports and the
    // sequence number, enough to identify the connection.
    Bytes const ours =
        guest::ipv4(kOutside, kGuest, 6, Bytes(frames[0].ipPayload.begin(), frames[0].ipPayload.begin() + 8));
    // Type 3, code 3 is "port unreachable". The checksum field, bytes 2 and 3, stays zero until
    // the sum over the finished message is put there.
    Bytes error{3, 3, 0, 0, 0, 0, 0, 0};
    error.insert(error.end(), ours.begin(), ours.end());
    guest::set16(error, 2, guest::checksum(error, 0, error.size()));
    send(kGuest, kOutside, 1, error);
    EXPECT_EQ(nullptr, connection());
    EXPECT_FALSE(host().open);
    EXPECT_TRUE(out().empty());
}

// The urgent pointer counts from the segment's start to just past the last urgent byte. In "ab!"
// and in "xy!z" the "!" is the third byte, so it is 3 both ways.
TEST_F(TcpTest, UrgentDataCrossesBothWays)
{
    Connection* c = open();
    ASSERT_NE(nullptr, c);
    host().incoming = "ab";
    host().incomingUrgent = "!";
    c->onReadable(true);
    std::vector<Frame> frames = out();
    ASSERT_EQ(1u, frames.size());
    EXPECT_EQ("ab!", textOf(frames[0].data));
    EXPECT_NE(0u, frames[0].flags & guest::URG);
    EXPECT_EQ(3u, frames[0].urgent);
    segment(guest::ACK | guest::PSH | guest::URG, kGuestIsn + 1, ourIsn + 1 + 3, bytesOf("xy!z"), 65535, Bytes(),
            kOutside, 80, 3);
    // The first write turn passes on the urgent byte, the second completes the rest. The record's
    // written text holds the whole stream in order, the urgent byte included.
    serve(c);
    EXPECT_EQ("!", host().writtenUrgent);
    serve(c);
    EXPECT_EQ("xy!z", host().written);
}

}  // namespace
