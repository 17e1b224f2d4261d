#ifndef TESTS_SUPPORT_GUESTSESSION_H
#define TESTS_SUPPORT_GUESTSESSION_H

// The protocol steps of a scripted guest, whatever carries its frames: ARP,
// DHCP, ping, UDP and a small TCP, built on the test frame builder. A guest
// derives from GuestSession<itself> and provides
//   void send(Bytes const& frame);
//   std::vector<Frame> receive(int waitMs);  // frames delivered within waitMs
// on the thread that plays the simulation thread.

#include "tests/support/GuestFrames.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace guest {

template <class Guest>
class GuestSession
{
public:
    /// The first frame that matches within timeoutMs; others are dropped.
    std::optional<Frame> waitFor(std::function<bool(Frame const&)> const& match, int timeoutMs = 5000)
    {
        auto const end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < end) {
            for (Frame const& f : self().receive(10)) {
                if (match(f))
                    return f;
            }
        }
        return std::nullopt;
    }

    /// Asks for the gateway's hardware address, which announces the guest.
    bool arp()
    {
        self().send(guest::ethernet(guest::kBroadcastMac, guest::kGuestMac, 0x0806,
                                    guest::arp(1, guest::kGuestMac, address, guest::Mac{}, gateway)));
        auto reply = waitFor([&](Frame const& f) { return f.arpOperation == 2 && f.arpSender == gateway; });
        return reply && reply->arpSenderMac == guest::kStackMac;
    }

    /// DISCOVER, OFFER, REQUEST, ACK; the ACK's options.
    std::optional<std::vector<std::pair<unsigned, Bytes>>> dhcp(Bytes const& requestList)
    {
        std::uint32_t const broadcast = guest::ip(255, 255, 255, 255);
        auto ask = [&](unsigned type, std::vector<std::pair<unsigned, Bytes>> options) {
            options.emplace_back(55, requestList);
            self().send(guest::ethernet(
                guest::kBroadcastMac, guest::kGuestMac, 0x0800,
                guest::ipv4(0, broadcast, 17,
                            guest::udp(0, broadcast, 68, 67, guest::dhcp(type, 0x1234, guest::kGuestMac, options)))));
            return waitFor([](Frame const& f) { return f.protocol == 17 && f.sport == 67 && f.dport == 68; });
        };
        auto offer = ask(1, {});
        if (!offer)
            return std::nullopt;
        std::uint32_t const offered = guest::be32(offer->data, 16);
        auto ack = ask(3, {{50, guest::address(offered)}});
        if (!ack)
            return std::nullopt;
        auto options = guest::dhcpOptions(ack->data);
        if (options.empty() || options[0].second != Bytes{5})
            return std::nullopt;
        address = offered;
        return options;
    }

    bool ping(std::uint32_t target, unsigned sequence)
    {
        Bytes const data = {'p', 'i', 'n', 'g'};
        self().send(guest::ipFrame(guest::ipv4(address, target, 1, guest::icmpEcho(8, 0x33, sequence, data))));
        auto reply = waitFor([&](Frame const& f) { return f.protocol == 1 && f.icmpType == 0 && f.ipSrc == target; });
        return reply && reply->data == Bytes({0, 0x33, 0, static_cast<std::uint8_t>(sequence), 'p', 'i', 'n', 'g'});
    }

    /// One datagram to target:port and the first answer to the guest's port.
    std::optional<Frame> udp(std::uint32_t target, unsigned port, Bytes const& payload, unsigned sourcePort = 33333)
    {
        self().send(
            guest::ipFrame(guest::ipv4(address, target, 17, guest::udp(address, target, sourcePort, port, payload))));
        return waitFor([&](Frame const& f) { return f.protocol == 17 && f.dport == sourcePort; });
    }

    std::uint32_t address = guest::ip(172, 20, 51, 1);
    std::uint32_t const gateway = guest::ip(172, 20, 51, 254);

private:
    Guest& self() { return static_cast<Guest&>(*this); }
};

/// One TCP connection of a guest session, either side: it sends its bytes
/// within the peer's window, acknowledges what arrives in order, closes after
/// its last byte when asked to and goes back to the oldest unacknowledged byte
/// when nothing moved for a while.
template <class Session>
class GuestTcp
{
public:
    GuestTcp(Session& g, std::uint32_t remote, unsigned localPort, unsigned remotePort, std::uint32_t isn)
        : guest_(g), remote_(remote), localPort_(localPort), remotePort_(remotePort), isn_(isn)
    {
    }

    /// Client side: SYN and the handshake.
    bool connect()
    {
        segment(guest::SYN, isn_, 0, Bytes(), guest::synOptions(1460, 0));
        auto synAck = guest_.waitFor([&](Frame const& f) { return mine(f) && (f.flags & guest::SYN) != 0; });
        if (!synAck || (synAck->flags & guest::ACK) == 0 || synAck->ack != isn_ + 1)
            return false;
        takeSyn(*synAck);
        segment(guest::ACK, isn_ + 1, rcvNext_);
        return true;
    }
    /// Server side: the SYN of a forwarded connection, then SYN and ACK.
    bool accept(int timeoutMs = 10000)
    {
        auto syn = guest_.waitFor(
            [&](Frame const& f) { return f.protocol == 6 && f.dport == localPort_ && (f.flags & guest::SYN) != 0; },
            timeoutMs);
        if (!syn)
            return false;
        remote_ = syn->ipSrc;
        remotePort_ = syn->sport;
        takeSyn(*syn);
        segment(guest::SYN | guest::ACK, isn_, rcvNext_, Bytes(), guest::synOptions(1460, 0));
        return true;
    }

    /// Bytes to send; close() after them sends FIN.
    void write(Bytes const& bytes) { out_.insert(out_.end(), bytes.begin(), bytes.end()); }
    void close() { closing_ = true; }

    /// Serves the connection until done() holds or timeoutMs passes.
    bool run(std::function<bool()> const& done, int timeoutMs = 60000)
    {
        auto const end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        auto lastProgress = std::chrono::steady_clock::now();
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            pump();
            bool progress = false;
            for (Frame const& f : guest_.receive(2)) {
                if (mine(f))
                    progress |= take(f);
            }
            if (progress) {
                lastProgress = std::chrono::steady_clock::now();
            } else if (goBack && std::chrono::steady_clock::now() - lastProgress > std::chrono::milliseconds(300)) {
                sndNext_ = sndUna_;  // go back to the oldest unacknowledged byte
                finSent_ = false;
                lastProgress = std::chrono::steady_clock::now();
            }
        }
        return true;
    }

    Bytes received;
    /// Where in received the bytes lie that the peer marked urgent (its urgent
    /// pointer points one past the urgent byte).
    std::vector<std::size_t> urgentAt;
    bool finReceived = false;
    /// A reset at the next number expected ends the connection; one elsewhere
    /// is not taken, as a guest's TCP does not take it.
    bool resetReceived = false;
    unsigned resetsNotTaken = 0;
    /// Whether run goes back to the oldest unacknowledged byte when nothing
    /// moved for a while. A guest that only waits turns it off: then nothing it
    /// sends can draw an answer from a peer that forgot the connection.
    bool goBack = true;
    /// The largest segment the guest sends.
    std::uint32_t segmentSize = 1460;
    bool allAcknowledged() const { return closing_ && finSent_ && sndUna_ == isn_ + 1 + out_.size() + 1; }

private:
    bool mine(Frame const& f) const
    {
        return f.protocol == 6 && f.dport == localPort_ && f.sport == remotePort_ && f.ipSrc == remote_;
    }
    void takeSyn(Frame const& f)
    {
        rcvNext_ = f.seq + 1;
        sndUna_ = isn_ + 1;
        sndNext_ = isn_ + 1;
        peerWindow_ = f.window;
        for (std::size_t i = 0; i + 2 < f.tcpOptions.size(); i += f.tcpOptions[i] < 2 ? 1 : f.tcpOptions[i + 1]) {
            if (f.tcpOptions[i] == 3)
                peerShift_ = f.tcpOptions[i + 2];
            if (f.tcpOptions[i] == 0 || (f.tcpOptions[i] >= 2 && f.tcpOptions[i + 1] == 0))
                break;
        }
    }
    // An acknowledgment, data in order, a FIN; true when anything moved.
    bool take(Frame const& f)
    {
        if ((f.flags & guest::RST) != 0) {
            if (f.seq == rcvNext_)
                resetReceived = true;
            else
                ++resetsNotTaken;
            return resetReceived;
        }
        if ((f.flags & guest::URG) != 0 && f.urgent != 0) {
            urgentSeq_ = f.seq + f.urgent - 1;
            urgentPending_ = true;
        }
        bool progress = false;
        if ((f.flags & guest::ACK) != 0) {
            if (static_cast<std::int32_t>(f.ack - sndUna_) > 0) {
                sndUna_ = f.ack;
                progress = true;
                if (static_cast<std::int32_t>(sndNext_ - sndUna_) < 0)
                    sndNext_ = sndUna_;
            }
            peerWindow_ = (f.flags & guest::SYN) != 0 ? f.window : f.window << peerShift_;
        }
        bool answer = false;
        if (!f.data.empty() && f.seq == rcvNext_) {
            if (urgentPending_ && static_cast<std::uint32_t>(urgentSeq_ - f.seq) < f.data.size()) {
                urgentAt.push_back(received.size() + (urgentSeq_ - f.seq));
                urgentPending_ = false;
            }
            received.insert(received.end(), f.data.begin(), f.data.end());
            rcvNext_ += static_cast<std::uint32_t>(f.data.size());
            progress = answer = true;
        } else if (!f.data.empty()) {
            answer = true;
        }
        if ((f.flags & guest::FIN) != 0 && f.seq + f.data.size() == rcvNext_) {
            rcvNext_ += 1;
            finReceived = true;
            progress = answer = true;
        }
        if (answer)
            segment(guest::ACK, sndNext_, rcvNext_);
        return progress;
    }
    // Sends what the window allows, then the FIN.
    void pump()
    {
        std::uint32_t const end = isn_ + 1 + static_cast<std::uint32_t>(out_.size());
        while (static_cast<std::int32_t>(end - sndNext_) > 0 &&
               static_cast<std::uint32_t>(sndNext_ - sndUna_) < peerWindow_) {
            std::uint32_t const room = peerWindow_ - (sndNext_ - sndUna_);
            std::uint32_t const n = std::min({segmentSize, end - sndNext_, room});
            std::size_t const at = sndNext_ - (isn_ + 1);
            segment(guest::ACK | guest::PSH, sndNext_, rcvNext_,
                    Bytes(out_.begin() + static_cast<long>(at), out_.begin() + static_cast<long>(at + n)));
            sndNext_ += n;
        }
        if (closing_ && !finSent_ && sndNext_ == end) {
            segment(guest::ACK | guest::FIN, sndNext_, rcvNext_);
            sndNext_ += 1;
            finSent_ = true;
        }
    }
    void segment(unsigned flags, std::uint32_t seq, std::uint32_t ack, Bytes const& data = Bytes(),
                 Bytes const& options = Bytes())
    {
        guest_.send(guest::ipFrame(guest::ipv4(
            guest_.address, remote_, 6,
            guest::tcp(guest_.address, remote_, localPort_, remotePort_, seq, ack, flags, 65535, data, options))));
    }

    Session& guest_;
    std::uint32_t remote_;
    unsigned localPort_;
    unsigned remotePort_;
    std::uint32_t isn_;
    std::uint32_t sndUna_ = 0;
    std::uint32_t sndNext_ = 0;
    std::uint32_t rcvNext_ = 0;
    std::uint32_t peerWindow_ = 0;
    unsigned peerShift_ = 0;
    Bytes out_;
    bool closing_ = false;
    bool finSent_ = false;
    std::uint32_t urgentSeq_ = 0;
    bool urgentPending_ = false;
};

}  // namespace guest

#endif
