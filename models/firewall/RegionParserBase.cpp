/*
 * Collects a component's regions from a JSON file into a list that lasts as long as the parser.
 * parse() builds each matching entry in a local list and only then appends it to regions_, so
 * several calls on one parser accumulate. Failures go through reportError to the optional handler;
 * parse() still returns the whole list, so the return value alone does not tell a caller that
 * something failed.
 */
#include "models/firewall/RegionParserBase.h"

#include "Framework/zg/serialization/JSONReader.h"
#include "Framework/zg/serialization/JSONValue.h"
#include "models/firewall/Messages.h"

#include <cstdint>
#include <exception>
#include <fstream>
#include <utility>

namespace RegionParser_ns {

RegionParserBase::RegionParserBase() = default;

RegionParserBase::~RegionParserBase() = default;

void RegionParserBase::reportError(std::string const& path, std::string const& message)
{
    if (!errorHandler_)
        return;
    std::string text = path + Firewall_ns::msg::kParserReportSeparator + message;
    // A message that brings its own line end keeps it, so the handler does not get a second one.
    if (text.empty() || text.back() != '\n')
        text += '\n';
    errorHandler_(text);
}

std::vector<Region> RegionParserBase::parse(std::string const& path, std::uint32_t component, std::uint32_t numRgn)
{
    namespace text = Firewall_ns::msg;
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        reportError(path, text::kUnableToRead);
        return regions_;
    }
    zg::JSONValue root;
    zg::JSONStreamReader reader(file);
    // A path that opens but cannot be read (a directory) throws from the
    // stream's buffer: it is a file that cannot be read like any other.
    bool parsed = false;
    try {
        parsed = reader.parse(root, true);
    } catch (std::exception const&) {
        parsed = false;
    }
    if (!parsed) {
        // regions_ is untouched here, so the caller gets back what earlier calls collected, or an
        // empty list on a first call.
        reportError(path, text::kUnableToRead);
        return regions_;
    }
    try {
        zg::JSONValue& entries = root.member(text::kFirewallComponents);
        std::size_t const count = entries.arraySize();
        for (std::size_t i = 0; i < count; ++i) {
            zg::JSONValue& entry = entries.at(i);
            if (static_cast<std::int32_t>(entry.member(text::kComponentId).asUint32()) !=
                static_cast<std::int32_t>(component))
                continue;
            zg::JSONValue& list = entry.member(text::kRegions);
            // With numRgn 3 the list must hold 4 regions. The cast comes before the addition so
            // that, with a 64-bit size_t, numRgn 0xFFFFFFFF asks for 4294967296 regions instead of
            // wrapping to 0.
            if (list.arraySize() != static_cast<std::size_t>(numRgn) + 1)
                continue;
            // Whole entries only: one that fails part-way adds nothing.
            std::vector<Region> read;
            read.reserve(list.arraySize());
            for (std::size_t r = 0; r < list.arraySize(); ++r) {
                zg::JSONValue& item = list.at(r);
                Region region;
                region.base_address = item.member(text::kBaseAddress).asUint32();
                region.size = static_cast<std::uint8_t>(item.member(text::kSize).asUint32() & 0xFF);
                region.MULnPO2 = item.member(text::kMulnpo2).asBool();
                read.push_back(region);
            }
            regions_.insert(regions_.end(), read.begin(), read.end());
        }
    } catch (std::exception const&) {
        reportError(path, text::kIllFormatted);
    }
    return regions_;
}

}  // namespace RegionParser_ns
