// Fuzz target for the parsers of parameter text: numbers, truth words, glob
// patterns, parameter checks and conversions, "$" substitution, the text
// scanners and the multithreading-domain parser. The first input byte picks
// the parser; the rest is its text. Checks the contracts the callers rely on.

#include "Framework/zg/parameters/MTDomains.h"
#include "Framework/zg/parameters/ParameterSubstitution.h"
#include "Framework/zg/parameters/ParameterValue.h"
#include "Framework/zg/parameters/Params.h"
#include "Framework/zg/support/GlobStyleMatch.h"
#include "Framework/zg/support/TextScanners.h"
#include "Framework/zg/support/ValueParsers.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Works in every build, unlike assert, so callers may put the parser call itself inside the
// condition.
void require(bool condition)
{
    if (!condition)
        std::abort();
}

void fuzzInteger(std::string const& text, int base)
{
    // Starts as null so that a parser which never sets it fails the range check below. A stop
    // equal to the end, on the terminating zero, is allowed: it means the whole text was read.
    char const* stop = nullptr;
    zg::parseInteger(text.c_str(), &stop, base);
    require(stop >= text.c_str() && stop <= text.c_str() + text.size());
}

// A text read whole reads the same through parseInteger, which stops at its end.
void fuzzWholeNumber(std::string const& text)
{
    uint64_t value = 0;
    if (!zg::parseWholeUnsigned64(text, &value))
        return;
    char const* stop = nullptr;
    // The signed or unsigned result is compared as 64 bits, so values above the signed range count
    // too.
    require(static_cast<uint64_t>(zg::parseInteger(text.c_str(), &stop)) == value);
    // The text comes here uncut, so one with a zero inside must be refused above: a C-string
    // reader stops at that zero, short of size().
    require(stop == text.c_str() + text.size());
}

void fuzzBool(std::string const& text)
{
    bool error = false;
    bool value = zg::parseBool(text, &error);
    // A text reported as an error must read as false; false without an error is an ordinary
    // answer.
    require(!(error && value));
}

void fuzzGlob(std::string const& input)
{
    // The first line feed splits the input: "a*\nabc" gives pattern "a*" and text "abc". Without
    // one, the whole input is the pattern and the text is empty. Later line feeds stay in the
    // text.
    size_t split = input.find('\n');
    std::string pattern = input.substr(0, split);
    std::string text = split == std::string::npos ? std::string() : input.substr(split + 1);
    try {
        // A std::runtime_error is the accepted way to refuse a pattern; any other exception
        // escapes and ends the run. For a plain pattern the text counts up to its first zero, so
        // "ab" must match "ab\0c".
        bool matched = GlobStyleMatch(pattern, text);
        // A pattern without special characters matches only itself.
        if (pattern.find_first_of("*?[\\") == std::string::npos)
            require(matched == (pattern == text.substr(0, text.find('\0'))) || pattern.find('\0') != std::string::npos);
    } catch (std::runtime_error const&) {
    }
}

void fuzzParams(std::string const& text)
{
    zg::Params params{{"k", text}};
    zg::Params::ConstEntry entry(params, "k");
    bool b = false;
    uint32_t u32 = 0;
    int64_t i64 = 0;
    uint64_t u64 = 0;
    // Each getter must succeed whatever the text is; the values they yield are not checked.
    require(entry.getBool(b) && entry.getUint32(u32) && entry.getInt64(i64) && entry.getUint64(u64));
    // The text serves as a key and as a prefix of a longer one: "a" gives the keys "a" and "a.a",
    // and the empty text gives "" and ".". The child lookup only has to return normally.
    zg::Params nested{{text, "v"}, {text + "." + text, "w"}};
    zg::Params::childParams(nested, text);
}

void fuzzParameterRecords(std::string const& text)
{
    const vexal::VOKAParamType_t types[] = {vexal::VOKA_PARAM_INVALID, vexal::VOKA_PARAM_STRING, vexal::VOKA_PARAM_BOOL,
                                            vexal::VOKA_PARAM_INT};
    static vexal::VOKAFactoryErrorMessage_t error;
    for (vexal::VOKAParamType_t type : types) {
        vexal::VOKAParameterInfo_t info(1, "p", type, "", 0, -100, 100, 0, "");
        // The implication goes one way: a text that parses may still fail this check, for example
        // because the check also knows the parameter's limits.
        bool accepted = zg::checkParameterValue(info, text, error);
        vexal::VOKAParameterValue_t record(1, type, 0, "");
        vexal::VOKAReturn_t parsed = zg::parseParameterValue(record, text);
        // Every text the check accepts can be stored.
        if (accepted)
            require(parsed == vexal::VOKA_STATUS_OK);
        // Whatever was stored must also format. Only integers are read back, and only when the
        // text has no leading minus; the fresh record makes sure the compared value comes from the
        // formatted text.
        if (parsed == vexal::VOKA_STATUS_OK) {
            std::string formatted;
            require(zg::formatParameterValue(record, formatted) == vexal::VOKA_STATUS_OK);
            vexal::VOKAParameterValue_t again(1, type, 0, "");
            if (type == vexal::VOKA_PARAM_INT && formatted[0] != '-') {
                require(zg::parseParameterValue(again, formatted) == vexal::VOKA_STATUS_OK);
                require(again.intValue == record.intValue);
            }
        }
    }
}

void fuzzSubstitution(std::string const& text)
{
    // The values cover a plain one, one longer than its reference, an empty one, and one that
    // itself contains a "$" reference.
    const zg::Params params{{"n", "4"}, {"long", "LONGVALUE"}, {"e", ""}, {"d", "$n"}};
    std::vector<zg::SubstitutionError> errors;
    zg::substituteParameters(params, text, errors);
    // Positions must lie within the input, not the expanded result: "$long" has 5 characters but
    // its value has 9, so an offset counted in the output could exceed the bound.
    for (zg::SubstitutionError const& e : errors)
        require(e.position <= text.size());
}

void fuzzScanners(std::string const& text)
{
    // A start equal to the size is scanned too, which tries the scanners on an empty rest.
    for (size_t start = 0; start != zg::kNpos && start <= text.size();) {
        zg::WordScan word = zg::nextWord(text, start, zg::kNpos);
        require(word.length == 0 || word.begin + word.length <= text.size());
        zg::parseNumberToken(text, start, zg::kNpos, true);
        zg::parseNumberToken(text, start, zg::kNpos, false);
        // Each word must move the start forward, or this loop would never end; kNpos marks the
        // last word.
        if (word.next != zg::kNpos)
            require(word.next > start);
        start = word.next;
    }
    zg::parseQualifiedName(text, 0, zg::kNpos);
    zg::parseProtocolName(text, 0, zg::kNpos);
    // Here an item that makes no progress ends the loop instead of aborting, and an empty text
    // skips it.
    for (size_t start = 0, steps = 0; start < text.size() && steps <= text.size(); ++steps) {
        zg::KeyValueScan item = zg::nextKeyValue(text, ",;", start, zg::kNpos);
        if (item.hasKey)
            require(item.keyBegin + item.keyLength <= text.size());
        if (item.next == zg::kNpos || item.next <= start)
            break;
        start = item.next;
    }
}

void fuzzMTDomains(std::string const& text)
{
    std::vector<zg::MTDomainTerm> terms;
    std::ostringstream report;
    zg::NameCheck result = zg::parseMTDomainsTerm(text, terms, &report);
    // Holds in both directions: a refusal must write a reason, and an accepted text must leave the
    // report empty.
    require(result.ok == report.str().empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    if (size == 0)
        return 0;
    // Past this point size is at least 1, so size - 1 cannot wrap. This copy keeps embedded zeros.
    const std::string text(reinterpret_cast<char const*>(data) + 1, size - 1);
    // The C-string parsers see the text up to its first zero.
    const std::string ctext = text.substr(0, text.find('\0'));
    // Case matters: 'B' reads a base 2 integer while 'b' reads a truth word. "H1f" runs
    // fuzzInteger on "1f" with base 16. First bytes without a case do nothing.
    switch (data[0]) {
    case 'I':
        fuzzInteger(ctext, 0);
        break;
    case 'H':
        fuzzInteger(ctext, 16);
        break;
    case 'D':
        fuzzInteger(ctext, 10);
        break;
    case 'O':
        fuzzInteger(ctext, 8);
        break;
    case 'B':
        fuzzInteger(ctext, 2);
        break;
    case 'W':
        fuzzWholeNumber(text);
        break;
    case 'b':
        fuzzBool(text);
        break;
    case 'g':
        fuzzGlob(text);
        break;
    case 'p':
        fuzzParams(text);
        break;
    case 'c':
        fuzzParameterRecords(text);
        break;
    case 's':
        fuzzSubstitution(text);
        break;
    case 'n':
        fuzzScanners(text);
        break;
    case 'm':
        fuzzMTDomains(text);
        break;
    default:
        break;
    }
    return 0;
}
