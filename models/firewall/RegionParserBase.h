#ifndef MODELS_FIREWALL_REGIONPARSERBASE_H
#define MODELS_FIREWALL_REGIONPARSERBASE_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace RegionParser_ns {

/// A design-time region of a firewall component: it spans 2 to the power
/// `size` bytes from `base_address`.
struct Region
{
    std::uint64_t base_address = 0;
    std::uint8_t size = 0;
    bool MULnPO2 = false;
};

/// Reads the design-time regions of firewall components from the JSON region
/// file:
///
///     {"FirewallComponents": [
///         {"ComponentID": 1, "Regions": [{"base_address": "0x...", "size": 12, "MULnPO2": false}, ...]}]}
///
/// An entry counts for component n when its "ComponentID" is n and its
/// "Regions" hold exactly NUM_RGN + 1 regions (region 0 first); integers may
/// be hexadecimal ("0x" or "0X"); other members are ignored. A second entry of
/// the same component appends its regions after the first's. The file is read
/// with the framework's JSON reader (bounded nesting).
///
/// Failures are handed to the error handler as "<path>: <message>" with one
/// line end: "unable to read file" when the file cannot be opened or holds no
/// JSON value, "Ill-formatted input file" when a member has the wrong type or
/// range (the walk then ends). Entries read whole before a failure stay; an
/// entry cut short by one adds nothing. Without a handler nothing is reported.
class RegionParserBase
{
public:
    using ErrorHandler = std::function<void(std::string const&)>;

    RegionParserBase();
    virtual ~RegionParserBase();

    /// Appends the regions of component `component` found in the file to this
    /// parser's list and returns a copy of the whole list.
    std::vector<Region> parse(std::string const& path, std::uint32_t component, std::uint32_t numRgn);
    /// Hands "<path>: <message>" with one line end to the handler, when set.
    void reportError(std::string const& path, std::string const& message);

    std::vector<Region> const& regions() const { return regions_; }
    void setErrorHandler(ErrorHandler handler) { errorHandler_ = std::move(handler); }

private:
    std::vector<Region> regions_;
    ErrorHandler errorHandler_;
};

}  // namespace RegionParser_ns

#endif
