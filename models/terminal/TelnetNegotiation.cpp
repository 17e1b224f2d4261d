#include "models/terminal/TelnetNegotiation.h"

#include <cstring>

namespace {

struct Offer
{
    std::uint8_t command;
    std::uint8_t option;
};

constexpr Offer kOffers[TelnetNegotiation::kOfferCount] = {
    {telnet::kDO, telnet::kSuppressGoAhead}, {telnet::kWILL, telnet::kSuppressGoAhead},
    {telnet::kDO, telnet::kBinary},          {telnet::kWILL, telnet::kBinary},
    {telnet::kWILL, telnet::kEcho},
};

constexpr unsigned kAllOffers = (1u << TelnetNegotiation::kOfferCount) - 1;

/// WILL, WONT, DO and DONT: the commands followed by an option byte.
bool takesOption(std::uint8_t command)
{
    return command >= telnet::kWILL && command <= telnet::kDONT;
}

/// Whether reply accepts or refuses what command offers.
bool answers(std::uint8_t command, std::uint8_t reply)
{
    if (command == telnet::kDO)
        return reply == telnet::kWILL || reply == telnet::kWONT;
    return reply == telnet::kDO || reply == telnet::kDONT;
}

}  // namespace

std::array<std::uint8_t, TelnetNegotiation::kOfferBytes> const& TelnetNegotiation::offers()
{
    static std::array<std::uint8_t, kOfferBytes> const bytes = [] {
        std::array<std::uint8_t, kOfferBytes> out{};
        for (std::size_t i = 0; i < kOfferCount; ++i) {
            out[3 * i] = telnet::kIAC;
            out[3 * i + 1] = kOffers[i].command;
            out[3 * i + 2] = kOffers[i].option;
        }
        return out;
    }();
    return bytes;
}

void TelnetNegotiation::start(Clock::time_point now)
{
    awaited_ = kAllOffers;
    heldCount_ = 0;
    timeLeft_ = kAnswerTime;
    counted_ = now;
}

void TelnetNegotiation::reset()
{
    awaited_ = 0;
    heldCount_ = 0;
}

int TelnetNegotiation::answeredOffer(std::uint8_t command, std::uint8_t option) const
{
    for (std::size_t i = 0; i < kOfferCount; ++i) {
        if ((awaited_ & (1u << i)) != 0 && kOffers[i].option == option && answers(kOffers[i].command, command))
            return static_cast<int>(i);
    }
    return -1;
}

void TelnetNegotiation::hold(std::uint8_t const* bytes, std::size_t count)
{
    std::memcpy(held_, bytes, count);
    heldCount_ = count;
}

std::size_t TelnetNegotiation::filter(std::uint8_t* buffer, std::size_t length)
{
    if (awaited_ == 0)
        return length;
    // The held bytes begin a command: with them in front the whole is read
    // from a command's start, as if no segment had ended there.
    std::size_t const total = heldCount_ + length;
    if (heldCount_ > 0) {
        std::memmove(buffer + heldCount_, buffer, length);
        std::memcpy(buffer, held_, heldCount_);
        heldCount_ = 0;
    }
    // Bytes kept are moved down over the answers taken out: the write
    // position never passes the read position.
    std::size_t kept = 0;
    std::size_t at = 0;
    while (at < total) {
        std::size_t unit = 1;
        if (buffer[at] == telnet::kIAC && awaited_ != 0) {
            std::size_t const left = total - at;
            if (left == 1 || (left == 2 && takesOption(buffer[at + 1]))) {
                hold(buffer + at, left);
                break;
            }
            if (!takesOption(buffer[at + 1])) {
                unit = 2;
            } else {
                int const offer = answeredOffer(buffer[at + 1], buffer[at + 2]);
                if (offer >= 0) {
                    awaited_ &= ~(1u << static_cast<unsigned>(offer));
                    at += 3;
                    continue;
                }
                unit = 3;
            }
        }
        if (kept != at)
            std::memmove(buffer + kept, buffer + at, unit);
        kept += unit;
        at += unit;
    }
    return kept;
}

std::size_t TelnetNegotiation::advance(Clock::time_point now, bool receiving, std::uint8_t* out)
{
    if (awaited_ == 0)
        return 0;
    if (receiving)
        timeLeft_ -= now - counted_;
    counted_ = now;
    return timeLeft_ > Clock::duration::zero() ? 0 : finish(out);
}

std::size_t TelnetNegotiation::finish(std::uint8_t* out)
{
    awaited_ = 0;
    std::size_t const count = heldCount_;
    std::memcpy(out, held_, count);
    heldCount_ = 0;
    return count;
}
