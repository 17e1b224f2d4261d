#ifndef FRAMEWORK_PV_ROUTING_BUSDECODER_H
#define FRAMEWORK_PV_ROUTING_BUSDECODER_H

#include "Framework/pv/core/RoutingSupport.h"
#include "Framework/pv/routing/AddressMapControl.h"
#include "Framework/pv/routing/BusNode.h"
#include "Framework/zg/objects/Component.h"
#include "Framework/zg/ports/Bus.h"
#include "Framework/zg/support/WalkSafeList.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pv {

/// Routes bus requests by address. Its input "wendra_s" takes requests; each
/// "mapRange" on "wendra_m_range" creates an output for an address range, and
/// "mapDefault" the output for every address no range claims. A request is
/// sent to the output whose range holds its address (a later range wins on
/// overlap), with the address moved into the output's target window (which
/// repeats through the range when it is smaller); an unmapped address is
/// aborted. Map changes of the outputs are passed upstream translated back
/// into the decoder's addresses.
///
/// Simulation thread only. Calls may re-enter the decoder and change its map
/// while it walks its ranges: the range list tolerates that.
class BusDecoder : public zg::Component
{
public:
    /// One output: the port a slave connects to, with the range it serves.
    /// Owned by the decoder: deleted on "unmapRange", on replacement of the
    /// default and with the decoder.
    class BusMapping : public Bus
    {
    public:
        BusMapping(BusDecoder* decoder, std::uint64_t base, std::uint64_t end, std::uint64_t targetBase,
                   std::uint64_t targetSize);
        ~BusMapping() override;

        BusDecoder* getDecoder() const { return decoder_; }
        /// First source address.
        std::uint64_t getBase() const { return base_; }
        /// First address past the range.
        std::uint64_t getEnd() const { return end_; }
        std::uint64_t getTargetBase() const { return targetBase_; }
        /// The length of the target window, which repeats every getTargetSize()
        /// bytes through the range.
        std::uint64_t getTargetSize() const { return targetSize_; }

    private:
        friend class BusDecoder;

        BusDecoder* decoder_;
        Bus* input_;
        std::uint64_t base_;
        std::uint64_t end_;
        std::uint64_t targetBase_;
        std::uint64_t targetSize_;
    };

    /// instancePath as for every component; the decoder takes no parameters.
    BusDecoder(std::string const& instancePath, zg::SimulationContext* context);
    ~BusDecoder() override;

    /// The output whose range holds the address (the last such range in the
    /// list), else the default output; null when neither exists. Every routed
    /// access asks: the range that answered last is tried inline.
    BusMapping* lookup(std::uint64_t address)
    {
        if (Span const* const span = lastHitHolding(address))
            return span->output;
        return lookupInRanges(address);
    }

    DecoderBusNode& getNode() { return node_; }
    AddressMapControl& getMapControl() { return mapControl_; }
    Bus& getInput() { return input_; }

private:
    friend class BusMapping;

    // "wendra_m_range" behaviours.
    zg::Port* mapRange(std::uint64_t base, std::uint64_t top, std::uint64_t targetBase, std::uint64_t targetTop);
    void unmapRange(zg::Port* output);
    zg::Port* mapDefault();

    // "wendra_s" behaviours.
    Tx_Result doReadAccess(DownstreamRequest<AccessRead>* request);
    Tx_Result doWriteAccess(DownstreamRequest<AccessWrite>* request);
    void discoverDownstreamChildDVMNodes(DVM::DownstreamVisitor* visitor);

    /// "busMapChanged" from an output, reported upstream per visible segment.
    void outputMapChanged(BusMapping* output, std::uint64_t base, std::uint64_t size);
    /// The output of `request` when finding it makes no call: the range
    /// that answered last holds the address and nobody observes the windows
    /// (nor does a discovery walk wait). The request is then moved into the
    /// output's window; null, with nothing changed, when route must decide.
    /// So the behaviours make no call but their last on that way, and need
    /// no frame of their own.
    template <class Access>
    [[gnu::always_inline]] BusMapping* passDecoded(DownstreamRequest<Access>& request);
    /// Moves `request` into the target window of `output`, address and
    /// channel windows (narrowed to the page). `Unobserved`: the caller found
    /// Channel::windowsUnobserved().
    template <bool Unobserved, class Access>
    [[gnu::always_inline]] static void moveToOutput(DownstreamRequest<Access>& request, BusMapping const& output);
    /// The routing of both directions after the discovery probe:
    /// translation into the output's window, or the abort for an unmapped
    /// address or a request not routed by address.
    template <class Access>
    [[gnu::noinline]] Tx_Result route(DownstreamRequest<Access>& request,
                                      zg::SlaveConnector<Tx_Result(DownstreamRequest<Access>*)> Bus::*behaviour,
                                      AbortingDownStreamRequestEndpoint<Access>& abort);
    /// The discovery step: probes through every range output.
    void discoverOutputs();
    /// "busMapChanged" on "wendra_s" when anybody listens.
    void announce(std::uint64_t base, std::uint64_t size);
    /// Makes spans_ the ranges of ranges_ again, after a range came or went.
    void rebuildSpans();

    /// A range as lookup reads it: held side by side, so that finding the
    /// output of an access touches no output.
    struct Span
    {
        std::uint64_t base;
        std::uint64_t end;
        BusMapping* output;
    };

    /// The span that answered the last lookup, when it holds `address` and
    /// no ranges overlap; else null.
    Span const* lastHitHolding(std::uint64_t address) const
    {
        Span const* const span = lastHit_;
        return span != nullptr && span->base <= address && address < span->end ? span : nullptr;
    }
    /// lookup past the range that answered last.
    BusMapping* lookupInRanges(std::uint64_t address);

    DecoderBusNode node_;
    AddressMapControl mapControl_;
    Bus input_;
    LegacyAccessAdapter legacy_;
    /// The outputs of "mapRange" in creation order; a later one wins.
    zg::WalkSafeList<BusMapping, 4> ranges_;
    /// The ranges of ranges_ in the same order, without holes.
    std::vector<Span> spans_;
    /// No address lies in two of spans_: then the span that answered the
    /// last lookup is the only one that can hold an address it holds, and is
    /// tried first (a run of accesses mostly stays in one range).
    bool disjoint_ = true;
    /// The span of spans_ that answered the last lookup while disjoint_;
    /// null otherwise and after every rebuild.
    Span const* lastHit_ = nullptr;
    BusMapping* default_ = nullptr;
    AbortingDownStreamRequestEndpoint<AccessRead> abortRead_;
    AbortingDownStreamRequestEndpoint<AccessWrite> abortWrite_;
};

}  // namespace pv

#endif
