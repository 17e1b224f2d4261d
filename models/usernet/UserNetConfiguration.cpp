/*
 * Turns the configuration texts of user-mode networking into values: option pairs, a subnet, port
 * forwards, and name servers with a search list. The functions keep no state between calls.
 * parseAddress is the strict reader, shared by the sides of a forward and the nameserver lines,
 * while parseSubnet scans its numbers leniently. applyPortForwards is the one that acts on an
 * outside object, opening a listener through the host for each entry it can read. readResolvConf
 * only loads text and leaves its meaning to parseResolvConf.
 */
#include "models/usernet/UserNetConfiguration.h"

#include "Framework/zg/objects/Component.h"
#include "models/usernet/Messages.h"
#include "models/usernet/UserNetWorld.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace UserNetConfiguration {

namespace UserNetConfiguration_cpp {

constexpr std::size_t kResolvConfLimit = 65536;
constexpr std::size_t kNameServerLimit = 3;
constexpr std::size_t kSearchNameLimit = 6;
constexpr UserNetProxy::ipv4_address kLoopback = 0x7F000001u;

bool isTrimmed(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// Reads an integer as scanf's %d does: blanks, a sign, digits. Values past
// the int range saturate.
bool scanInt(std::string const& text, std::size_t& at, long long* value)
{
    // Scanning runs on a copy of the position, so a failed read leaves the caller's at where it
    // was.
    std::size_t i = at;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r' ||
                               text[i] == '\v' || text[i] == '\f'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    std::size_t const digits = i;
    long long v = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        // Once v has reached the int maximum, further digits are consumed but no longer added, so
        // a long long cannot overflow however long the number is. The min below then clips the
        // last step's overshoot.
        if (v < std::numeric_limits<int>::max())
            v = v * 10 + (text[i] - '0');
        ++i;
    }
    // Blanks or a sign without a digit after them are not a number.
    if (i == digits)
        return false;
    v = std::min<long long>(v, std::numeric_limits<int>::max());
    *value = negative ? -v : v;
    at = i;
    return true;
}

// One subnet form with parts address parts.
bool scanForm(std::string const& text, int parts, long long* values)
{
    // Each address part must be followed directly by its separator: "." between parts, "/" after
    // the last. For "10.0/16" the forms with four and three parts fail where they want a second
    // "." and find "/"; with two parts the values become 10, 0 and 16.
    std::size_t at = 0;
    for (int i = 0; i < parts; ++i) {
        if (!scanInt(text, at, &values[i]))
            return false;
        char const separator = i + 1 < parts ? '.' : '/';
        if (at >= text.size() || text[at] != separator)
            return false;
        ++at;
    }
    return scanInt(text, at, &values[parts]);
}

// The leading decimal number of a port side; 0 when there is none. False for
// one past the port range.
bool leadingPort(std::string const& text, std::uint16_t* port)
{
    std::uint32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
        // Checking after every digit keeps value far below the 32-bit limit: 65536 is refused as
        // soon as its last digit is added. Text after the digits is ignored, so "22x" gives 22.
        if (value > 65535)
            return false;
    }
    *port = static_cast<std::uint16_t>(value);
    return true;
}

// One side of a forward: [address:]port, split at its last ":".
bool parseSide(std::string const& side, UserNetProxy::ipv4_address fallback, UserNetProxy::ipv4_address* address,
               std::uint16_t* port)
{
    std::size_t const colon = side.rfind(':');
    *address = fallback;
    // parseAddress writes its result only on success, so the fallback stays unless a full address
    // was read. A side such as ":80" fails here, because the text before the colon is empty and
    // not an address.
    if (colon != std::string::npos && !parseAddress(side.substr(0, colon), address))
        return false;
    return leadingPort(colon == std::string::npos ? side : side.substr(colon + 1), port);
}

}  // namespace UserNetConfiguration_cpp

UserNetProxy::option_list parseOptions(std::string const& text)
{
    using UserNetConfiguration_cpp::isTrimmed;
    UserNetProxy::option_list options;
    std::size_t begin = 0;
    // The comparison includes the end of the text, where find returns npos and the entry is empty;
    // the step to end + 1 after the last entry then ends the loop.
    while (begin <= text.size()) {
        std::size_t end = text.find(',', begin);
        if (end == std::string::npos)
            end = text.size();
        std::size_t first = begin;
        std::size_t last = end;
        while (first < last && isTrimmed(text[first]))
            ++first;
        while (last > first && isTrimmed(text[last - 1]))
            --last;
        if (last > first) {
            std::string entry = text.substr(first, last - first);
            for (char& c : entry) {
                if (c >= 'A' && c <= 'Z')
                    c = static_cast<char>(c - 'A' + 'a');
            }
            // Whichever of the two separators comes first splits the entry, and later ones stay in
            // the value: "a:b=c" gives "a" and "b=c". Blanks next to the separator are kept, since
            // only the entry's ends were trimmed. An entry without a separator gets an empty
            // value.
            std::size_t const separator = entry.find_first_of("=:");
            if (separator == std::string::npos)
                options.emplace_back(entry, std::string());
            else
                options.emplace_back(entry.substr(0, separator), entry.substr(separator + 1));
        }
        begin = end + 1;
    }
    return options;
}

bool parseSubnet(std::string const& text, UserNetProxy::ipv4_address* network, int* prefix)
{
    // The separators must match exactly, so a text fits at most one of the four forms.
    for (int parts = 4; parts >= 1; --parts) {
        long long values[5] = {0, 0, 0, 0, 0};
        if (!UserNetConfiguration_cpp::scanForm(text, parts, values))
            continue;
        UserNetProxy::ipv4_address address = 0;
        for (int i = 0; i < 4; ++i) {
            // Only the low eight bits count: 300 becomes 44 and -1 becomes 255.
            std::uint32_t const part = i < parts ? static_cast<std::uint32_t>(values[i]) & 0xFF : 0;
            address = address << 8 | part;
        }
        long long p = values[parts];
        // A prefix of 0 or less becomes 24, not 1, while 30 and above become 29, which leaves
        // three host bits. Staying within 1 to 29 also keeps the mask shift below the width of the
        // type.
        if (p < 1)
            p = 24;
        if (p > 29)
            p = 29;
        *prefix = static_cast<int>(p);
        *network = address & ~(0xFFFFFFFFu >> p);
        return true;
    }
    return false;
}

bool parseAddress(std::string const& text, UserNetProxy::ipv4_address* address)
{
    UserNetProxy::ipv4_address value = 0;
    std::size_t at = 0;
    for (int part = 0; part < 4; ++part) {
        std::size_t const start = at;
        std::uint32_t number = 0;
        // At most three digits are taken per part, so in "1234.0.0.1" the 4 stands where a "." is
        // required and the address is refused. The caller's address is written only after the
        // whole text has matched.
        while (at < text.size() && at - start < 3 && text[at] >= '0' && text[at] <= '9')
            number = number * 10 + static_cast<std::uint32_t>(text[at++] - '0');
        if (at == start || number > 255)
            return false;
        value = value << 8 | number;
        if (part < 3) {
            if (at >= text.size() || text[at] != '.')
                return false;
            ++at;
        }
    }
    if (at != text.size())
        return false;
    *address = value;
    return true;
}

std::string applyPortForwards(std::string const& text, UserNetProxy::ipv4_address defaultGuest,
                              UserNetForwardHost& host, Report const& report)
{
    namespace msg = usernet::msg;
    std::string actual;
    std::size_t begin = 0;
    // A comma at the very end adds no entry, but an empty entry between two commas is reported as
    // lacking "=".
    while (begin < text.size()) {
        std::size_t end = text.find(',', begin);
        if (end == std::string::npos)
            end = text.size();
        std::string const entry = text.substr(begin, end - begin);
        begin = end + 1;
        std::size_t const equals = entry.find('=');
        if (equals == std::string::npos) {
            report(zg::Component::kSeverityWarning, msg::kPortNoEquals + entry + msg::kQuoteEnd);
            continue;
        }
        std::string const hostSide = entry.substr(0, equals);
        std::string const guestSide = entry.substr(equals + 1);
        UserNetProxy::ipv4_address bind = 0;
        UserNetProxy::ipv4_address guest = 0;
        std::uint16_t port = 0;
        std::uint16_t guestPort = 0;
        if (!UserNetConfiguration_cpp::parseSide(hostSide, UserNetConfiguration_cpp::kLoopback, &bind, &port)) {
            report(zg::Component::kSeverityWarning, msg::kPortBadSide + hostSide + msg::kQuoteEnd);
            continue;
        }
        if (!UserNetConfiguration_cpp::parseSide(guestSide, defaultGuest, &guest, &guestPort)) {
            report(zg::Component::kSeverityWarning, msg::kPortBadSide + guestSide + msg::kQuoteEnd);
            continue;
        }
        // The listener may come back on another port than the one asked for. A result of 0 means
        // none was opened, and the entry is left out of the returned text without a report from
        // here.
        std::uint16_t const bound = host.addListener(bind, port, guest, guestPort);
        if (bound == 0)
            continue;
        if (bound != port)
            report(zg::Component::kSeverityInfo, msg::kPortMovedBegin + std::to_string(bound) + msg::kPortMovedEnd);
        // The text carries the port really bound and the guest side as it was written. If
        // "2223=22" ends up on port 2224, the item is "2224=22"; a bind address on the host side
        // does not appear.
        actual += std::to_string(bound) + "=" + guestSide + ",";
    }
    if (!actual.empty())
        actual.pop_back();
    return actual;
}

std::vector<std::string> splitSearchList(std::string const& text)
{
    std::vector<std::string> names;
    std::string name;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == ',') {
            names.push_back(name);
            name.clear();
        } else {
            name += c;
        }
    }
    // The last name is added even when empty, so the result has one name more than the text has
    // separators: "a, b" gives "a", an empty name and "b".
    names.push_back(name);
    return names;
}

Resolver parseResolvConf(std::string const& text)
{
    using namespace UserNetConfiguration_cpp;
    Resolver resolver;
    bool haveSearch = false;
    std::string search;
    bool haveDomain = false;
    std::string domain;
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t end = text.find('\n', begin);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(begin, end - begin);
        begin = end + 1;
        // Files with CR LF line ends would otherwise carry the CR into the value.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::size_t at = line.find_first_not_of(" \t");
        if (at == std::string::npos || line[at] == '#' || line[at] == ';')
            continue;
        // A search that finds nothing returns npos, the largest size, so min turns it into the
        // line's length. A keyword without a value therefore gives an empty value, not an
        // out-of-range substr.
        std::size_t const keyEnd = std::min(line.find_first_of(" \t", at), line.size());
        std::string const keyword = line.substr(at, keyEnd - at);
        std::size_t const valueStart = std::min(line.find_first_not_of(" \t", keyEnd), line.size());
        std::size_t valueEnd = line.size();
        while (valueEnd > valueStart && (line[valueEnd - 1] == ' ' || line[valueEnd - 1] == '\t'))
            --valueEnd;
        std::string const value = line.substr(valueStart, valueEnd - valueStart);
        if (keyword == "nameserver") {
            std::string const first = value.substr(0, value.find_first_of(" \t"));
            UserNetProxy::ipv4_address server = 0;
            // An entry that is not dotted IPv4, such as an IPv6 address, is passed over and does
            // not use up one of the three places.
            if (resolver.nameServers.size() < kNameServerLimit && parseAddress(first, &server))
                resolver.nameServers.push_back(server);
        } else if (keyword == "search") {
            haveSearch = true;
            search = value;
        } else if (keyword == "domain") {
            haveDomain = true;
            domain = value;
        }
    }
    // The choice waits until all lines are read, so a search line wins over a domain line wherever
    // either stands. Empty names from doubled separators count towards the limit of six.
    if (haveSearch) {
        resolver.searchList = splitSearchList(search);
        if (resolver.searchList.size() > kSearchNameLimit)
            resolver.searchList.resize(kSearchNameLimit);
    } else if (haveDomain) {
        resolver.searchList.push_back(domain);
    }
    return resolver;
}

Resolver readResolvConf(std::string const& path)
{
    std::string text;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        // The string serves as the read buffer at full size and is then cut to the bytes actually
        // read. If the file cannot be opened, the text stays empty and the parser returns an empty
        // Resolver.
        text.resize(UserNetConfiguration_cpp::kResolvConfLimit);
        text.resize(std::fread(&text[0], 1, text.size(), file));
        std::fclose(file);
    }
    return parseResolvConf(text);
}

}  // namespace UserNetConfiguration
