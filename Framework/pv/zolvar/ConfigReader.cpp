/*
 * Splits a configuration stream into lines and turns each accepted one into a setting of the
 * cache. read() collects and numbers the lines, applyLine() picks the action by a line's first
 * character, and Operands parses what follows it. A failed line makes the final result false, but
 * the lines after it are still applied.
 */
#include "Framework/pv/zolvar/ConfigReader.h"

#include "Framework/pv/zolvar/BusMaster.h"
#include "Framework/pv/zolvar/Messages.h"
#include "Framework/zg/support/ValueParsers.h"

#include <cstring>

namespace Zolvar {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

/// The operands of a line, read left to right.
class Operands
{
public:
    Operands(char const* text, std::size_t length) : at_(text), end_(text + length) {}

    /// A hexadecimal number after optional blanks and "0x"; false when there
    /// is none or it does not fit 64 bits. What follows the digits is left.
    bool number(std::uint64_t& value)
    {
        skipBlanks();
        char const* at = at_;
        // The prefix is skipped only when a digit follows it, so "0x" alone reads as the number 0
        // and stops at the 'x'.
        if (end_ - at >= 2 && at[0] == '0' && (at[1] == 'x' || at[1] == 'X') && end_ - at >= 3 &&
            zg::hexDigitValue(at[2]) >= 0)
            at += 2;
        if (at == end_ || zg::hexDigitValue(*at) < 0)
            return false;
        std::uint64_t result = 0;
        for (; at != end_ && zg::hexDigitValue(*at) >= 0; ++at) {
            // Another digit would shift the top four bits out. Sixteen F digits pass and a
            // seventeenth digit fails, while leading zeros are not limited.
            if (result >> 60 != 0)
                return false;
            result = (result << 4) | static_cast<std::uint64_t>(zg::hexDigitValue(*at));
        }
        // Position and value change only on success; a failed read has moved past blanks at most.
        at_ = at;
        value = result;
        return true;
    }

    /// The next word (ended by a blank, a tab or the line's end).
    bool word(char const*& start, std::size_t& length)
    {
        skipBlanks();
        char const* at = at_;
        while (at != end_ && *at != ' ' && *at != '\t')
            ++at;
        if (at == at_)
            return false;
        start = at_;
        length = static_cast<std::size_t>(at - at_);
        at_ = at;
        return true;
    }

private:
    void skipBlanks()
    {
        while (at_ != end_ && isBlank(*at_))
            ++at_;
    }

    char const* at_;
    char const* end_;
};

bool badOperand(std::uint64_t number, char code)
{
    // Prints and returns false, so that a caller can report and reject a line in one statement.
    std::fprintf(stderr, msg::kBadOperand, static_cast<unsigned long long>(number), code);
    return false;
}

}  // namespace

bool ConfigReader::read(std::FILE* file)
{
    char line[kKeptCharacters];
    std::size_t length = 0;
    std::uint64_t number = 0;
    bool accepted = true;
    bool pending = false;
    for (;;) {
        int const c = std::getc(file);
        if (c == EOF || c == '\n') {
            // pending tells an unfinished last line from the end after a line feed: "a\nb" gives
            // two lines, "a\n" one and an empty file none.
            if (c == EOF && !pending)
                break;
            ++number;
            std::size_t used = length < kKeptCharacters ? length : kKeptCharacters;
            // length also counts the characters that were not stored. If it exceeds used, the last
            // kept character comes from the middle of the line, so a carriage return there is not
            // a line end and stays.
            if (c == '\n' && used > 0 && used == length && line[used - 1] == '\r')
                --used;
            if (!applyLine(number, line, used))
                accepted = false;
            length = 0;
            pending = false;
            if (c == EOF)
                break;
            continue;
        }
        if (length < kKeptCharacters)
            line[length] = static_cast<char>(c);
        ++length;
        pending = true;
    }
    return accepted;
}

bool ConfigReader::applyLine(std::uint64_t number, char const* text, std::size_t length)
{
    // An empty line's code is its line end.
    char const code = length == 0 ? '\n' : text[0];
    // Parsing starts right behind the code character, so "+0 4000000" and "+ 0 4000000" mean the
    // same.
    Operands operands(text + (length == 0 ? 0 : 1), length == 0 ? 0 : length - 1);
    switch (code) {
    case '#':
    case 'D':
        return true;
    case '+':
    case '-': {
        std::uint64_t base = 0;
        std::uint64_t size = 0;
        if (!operands.number(base) || !operands.number(size))
            return badOperand(number, code);
        return cache_.setRangeEnabled(base, size, code == '+');
    }
    case '=': {
        std::uint64_t base1 = 0;
        std::uint64_t base2 = 0;
        std::uint64_t size = 0;
        if (!operands.number(base1) || !operands.number(base2) || !operands.number(size))
            return badOperand(number, code);
        return cache_.addAlias(base1, base2, size);
    }
    case 'A':
        // Counts as a failed line although the text is only a notice.
        std::fputs(msg::kOptionADeprecated, stderr);
        return false;
    case 'M': {
        char const* start = nullptr;
        std::size_t wordLength = 0;
        if (!operands.word(start, wordLength))
            return badOperand(number, code);
        char pattern[BusMaster::kPatternSize];
        // The word is not terminated in the line buffer, so it is copied; a longer one is cut to
        // leave room for the terminator.
        std::size_t const kept = wordLength < sizeof pattern - 1 ? wordLength : sizeof pattern - 1;
        std::memcpy(pattern, start, kept);
        pattern[kept] = '\0';
        return cache_.addMasterPattern(pattern);
    }
    case 'Q':
        cache_.setTrace(false);
        return true;
    case 'T':
        cache_.setTrace(true);
        return true;
    case 'S':
        cache_.setSingleThreaded();
        return true;
    case 'g':
        cache_.setNonDefaultGlobalMonitor();
        return true;
    default:
        // An empty line arrives here as well, with the line feed as its code.
        std::fprintf(stderr, msg::kUnrecognisedCode, static_cast<unsigned long long>(number), code);
        return false;
    }
}

}  // namespace Zolvar
