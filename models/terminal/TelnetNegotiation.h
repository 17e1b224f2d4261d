#ifndef MODELS_TERMINAL_TELNETNEGOTIATION_H
#define MODELS_TERMINAL_TELNETNEGOTIATION_H

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>

/// Telnet protocol codes the terminal negotiates with.
namespace telnet {
constexpr std::uint8_t kIAC = 255;
constexpr std::uint8_t kDONT = 254;
constexpr std::uint8_t kDO = 253;
constexpr std::uint8_t kWONT = 252;
constexpr std::uint8_t kWILL = 251;
constexpr std::uint8_t kBinary = 0;
constexpr std::uint8_t kEcho = 1;
constexpr std::uint8_t kSuppressGoAhead = 3;
}  // namespace telnet

/// The telnet terminal's option offers to a new client, and the answers to
/// them taken out of what the client sends.
///
/// The five offers go out together, before any data. An answer is IAC, the
/// offer's acceptance or refusal (WILL or WONT to DO, DO or DONT to WILL) and
/// the offer's option; each offer's answer is taken once, however segments
/// split it. Every other byte passes unchanged and in order. The client's
/// stream is read as telnet commands (IAC IAC, IAC and a command byte, IAC
/// and WILL, WONT, DO or DONT with its option), so a command of the client's
/// own passes whole and a subnegotiation (IAC SB ... IAC SE) too, since its
/// IAC bytes are doubled. Bytes that may begin an answer are held back until
/// the next bytes show what they are, or the answers are no longer awaited.
///
/// Answers are awaited for kAnswerTime of the time in which the client's
/// bytes could be received: time while the terminal's input ring is full does
/// not count, so that answers waiting behind another client's bytes are
/// still taken. Once every offer is answered, the time is over or the
/// client's stream has ended, every byte passes untouched.
///
/// Not thread-safe: the terminal's worker thread alone uses it.
class TelnetNegotiation
{
public:
    using Clock = std::chrono::steady_clock;

    static constexpr std::size_t kOfferCount = 5;
    static constexpr std::size_t kOfferBytes = 3 * kOfferCount;
    /// Most bytes held back: IAC and a negotiation command.
    static constexpr std::size_t kMaxHeld = 2;
    static constexpr Clock::duration kAnswerTime = std::chrono::seconds(2);

    /// The offers in the order sent: DO and WILL suppress-go-ahead, DO and
    /// WILL binary, WILL echo.
    static std::array<std::uint8_t, kOfferBytes> const& offers();

    /// The offers were sent at now: their answers are awaited from here on.
    void start(Clock::time_point now);
    /// Nothing is awaited and nothing held any more: every byte passes.
    void reset();
    /// Whether some offer's answer is still awaited.
    bool awaiting() const { return awaited_ != 0; }
    /// Bytes held back at the end of what filter() was given.
    std::size_t held() const { return heldCount_; }

    /// The client's next bytes, rewritten in place; returns how many of them
    /// to keep. The buffer has room for length + held() bytes: held bytes
    /// that the new ones show to be no answer come first.
    std::size_t filter(std::uint8_t* buffer, std::size_t length);
    /// Time has passed up to now; receiving: whether the client's bytes
    /// could be received since the last call (or start()). When the answer
    /// time is over the answers are no longer awaited: the held bytes are
    /// copied into out (room for kMaxHeld) and their count is returned.
    std::size_t advance(Clock::time_point now, bool receiving, std::uint8_t* out);
    /// No more bytes come from the client: as advance() at the end of the
    /// answer time.
    std::size_t finish(std::uint8_t* out);

private:
    /// The awaited offer that IAC command option answers; -1 when none.
    int answeredOffer(std::uint8_t command, std::uint8_t option) const;
    void hold(std::uint8_t const* bytes, std::size_t count);

    /// One bit per offer, in the order of offers().
    unsigned awaited_ = 0;
    std::uint8_t held_[kMaxHeld] = {};
    std::size_t heldCount_ = 0;
    /// Answer time left, and when it was last counted.
    Clock::duration timeLeft_{};
    Clock::time_point counted_{};
};

#endif
