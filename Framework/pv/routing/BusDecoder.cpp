/*
 * Keeps an ordered list of range outputs and one default, and sends each access to one of them
 * with its address translated. An access first tries passDecoded, which reuses the span that
 * answered last; otherwise route does the full lookup, the discovery step or the abort. Mapping
 * calls edit the list, rebuild the flat spans that lookups read, and announce the changed
 * addresses upstream. A map change reported by an output travels the other way, from target back
 * to source addresses. Spans and the last hit hold raw pointers, so they must be rebuilt before a
 * removed output is deleted.
 */
#include "Framework/pv/routing/BusDecoder.h"

#include "Framework/pv/routing/BusMapSingleton.h"
#include "Framework/pv/routing/Messages.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <ostream>

namespace pv {

namespace BusDecoder_cpp {

namespace text = msg::routing;

constexpr std::uint64_t kLastAddress = ~std::uint64_t{0};
// The offset bits of a 4 KiB page, the unit to which channel windows are narrowed.
constexpr std::uint64_t kPageBits = 0xFFF;

void appendHex(std::string& out, std::uint64_t value)
{
    // Sixteen hex digits for 64 bits, plus the terminator.
    char digits[17];
    std::snprintf(digits, sizeof digits, "%" PRIx64, value);
    out += digits;
}

// "wendra_m_range[base..top]", with "=>[target base..target top]" when the
// target window is given.
std::string outputName(std::uint64_t base, std::uint64_t top, std::uint64_t targetBase, std::uint64_t targetTop)
{
    // Range 0x8000..0x8fff with target 0..0xfff ends in "[8000..8fff]=>[0..fff]". mapRange passes
    // the tops after clamping them, so the name shows the clamped values.
    std::string name = text::kOutputNameBegin;
    appendHex(name, base);
    name += "..";
    appendHex(name, top);
    name += "]";
    if (targetBase != 0 || targetTop != 0) {
        name += "=>[";
        appendHex(name, targetBase);
        name += "..";
        appendHex(name, targetTop);
        name += "]";
    }
    return name;
}

std::uint64_t saturatingAdd(std::uint64_t a, std::uint64_t b)
{
    // Compares before adding, so the sum itself cannot wrap.
    return b > kLastAddress - a ? kLastAddress : a + b;
}

}  // namespace BusDecoder_cpp

BusDecoder::BusMapping::BusMapping(BusDecoder* decoder, std::uint64_t base, std::uint64_t end, std::uint64_t targetBase,
                                   std::uint64_t targetSize)
    : decoder_(decoder), input_(&decoder->input_), base_(base), end_(end), targetBase_(targetBase),
      targetSize_(targetSize)
{
    // The output passes itself along, because outputMapChanged needs to know whose window the
    // reported addresses belong to.
    busMapChanged.bind(this, [](void* self, unsigned long long changedBase, unsigned long long changedSize) {
        auto* output = static_cast<BusMapping*>(self);
        output->decoder_->outputMapChanged(output, changedBase, changedSize);
    });
    // Calls from the slave towards the masters pass straight upstream: the
    // output's master behaviours reach what reaches the input's, so the input
    // is their source.
    connectSelected(*input_, this, BusDiscoverUpstreamParentDVMNodes | BusAceSnoopRequest | BusDebugACESnoopRequest);
}

BusDecoder::BusMapping::~BusMapping() = default;

BusDecoder::BusDecoder(std::string const& instancePath, zg::SimulationContext* context)
    : zg::Component(instancePath, context)
{
    mapControl_.mapRange.bindMember<&BusDecoder::mapRange>(this);
    mapControl_.unmapRange.bindMember<&BusDecoder::unmapRange>(this);
    mapControl_.mapDefault.bindMember<&BusDecoder::mapDefault>(this);
    input_.doReadAccess.bindMember<&BusDecoder::doReadAccess>(this);
    input_.doWriteAccess.bindMember<&BusDecoder::doWriteAccess>(this);
    input_.discoverDownstreamChildDVMNodes.bindMember<&BusDecoder::discoverDownstreamChildDVMNodes>(this);
    legacy_.attach(input_, getHierarchicalName().c_str(), this);
    // Published last, so that whoever finds a port can already call the behaviours bound above.
    publishPort(msg::routing::kDecoderMapControlPort, &mapControl_);
    publishPort(msg::routing::kDecoderInputPort, &input_);
}

BusDecoder::~BusDecoder()
{
    // Each output leaves the list before it is deleted. Unlike unmapRange, this announces no map
    // change.
    while (BusMapping* const output = ranges_.takeLast())
        delete output;
    delete default_;
}

BusDecoder::BusMapping* BusDecoder::lookupInRanges(std::uint64_t address)
{
    // Searched from the back, so that the latest of several overlapping ranges answers.
    for (std::size_t i = spans_.size(); i-- > 0;) {
        Span const& span = spans_[i];
        if (span.base <= address && address < span.end) {
            // With overlaps a remembered span could give a wrong answer. If [0x800, 0x900) was
            // mapped after [0, 0x1000), a hit at 0x100 would remember the older range, which would
            // then also claim 0x850.
            if (disjoint_)
                lastHit_ = &span;
            return span.output;
        }
    }
    return default_;
}

void BusDecoder::rebuildSpans()
{
    spans_.clear();
    for (std::size_t i = 0; i < ranges_.size(); ++i) {
        if (BusMapping* const output = ranges_.at(i))
            spans_.push_back(Span{output->base_, output->end_, output});
    }
    std::vector<Span> byBase;
    for (Span const& span : spans_) {
        // An empty span holds no address, yet [0, 0) sorted after [0, 0x1000) would look like an
        // overlap and switch off the last-hit shortcut.
        if (span.base < span.end)
            byBase.push_back(span);
    }
    std::sort(byBase.begin(), byBase.end(), [](Span const& a, Span const& b) { return a.base < b.base; });
    disjoint_ = true;
    // Once sorted by base, comparing neighbours is enough: if each span ends by the start of the
    // next, no two overlap.
    for (std::size_t i = 1; i < byBase.size(); ++i)
        disjoint_ = disjoint_ && byBase[i - 1].end <= byBase[i].base;
    // It pointed into spans_, whose elements have just been replaced.
    lastHit_ = nullptr;
}

zg::Port* BusDecoder::mapRange(std::uint64_t base, std::uint64_t top, std::uint64_t targetBase, std::uint64_t targetTop)
{
    using namespace BusDecoder_cpp;
    // An exclusive end must fit in 64 bits: the last address cannot be mapped.
    top = std::min(top, kLastAddress - 1);
    targetTop = std::min(targetTop, kLastAddress - 1);
    // A target window (0, 0) stands for offsets from base; any other window
    // whose top lies below its base would wrap its size or make it 0.
    bool const windowGiven = targetBase != 0 || targetTop != 0;
    // A range whose top lies below its base would wrap its size, as such a
    // window would (a top of 0 at base 0 is the empty range).
    char const* const refusal = top < base                              ? text::kBadRange
                                : windowGiven && targetTop < targetBase ? text::kBadTargetWindow
                                                                        : nullptr;
    // A refusal returns before the list, the spans or the listeners upstream are touched.
    if (refusal != nullptr) {
        printMessage(kSeverityError, refusal, getHierarchicalName().c_str(), static_cast<unsigned long long>(base),
                     static_cast<unsigned long long>(top), static_cast<unsigned long long>(targetBase),
                     static_cast<unsigned long long>(targetTop));
        return zg::Port::nullPort();
    }
    std::uint64_t const end = top == 0 ? 0 : top + 1;
    // Range 0x1000..0x4fff with target 0..0xfff gives a size of 0x1000, so the window repeats four
    // times. Without a window, the size is the range's own length and nothing repeats. For an
    // empty range that is 0, which never reaches the modulo in moveToOutput, as no address is
    // found in it.
    std::uint64_t const targetSize = windowGiven ? targetTop + 1 - targetBase : end - base;
    auto* output = new BusMapping(this, base, end, targetBase, targetSize);
    output->setName(outputName(base, top, targetBase, targetTop));
    ranges_.add(output);
    // The spans must be current before the announcement, since a listener may call back into the
    // decoder.
    rebuildSpans();
    announce(base, end - base);
    return output;
}

zg::Port* BusDecoder::mapDefault()
{
    // Target base 0 with the largest size makes the translation an identity. lookup returns the
    // default for whatever no range holds, without consulting its end.
    auto* output = new BusMapping(this, 0, BusDecoder_cpp::kLastAddress, 0, BusDecoder_cpp::kLastAddress);
    output->setName(msg::routing::kOutputNameDefault);
    delete default_;
    default_ = output;
    // Mapped ranges are not subtracted from the announced addresses.
    announce(0, BusDecoder_cpp::kLastAddress);
    return output;
}

void BusDecoder::unmapRange(zg::Port* port)
{
    // Only this decoder's own outputs are taken; any other port is left alone.
    BusMapping* output = nullptr;
    // Without the null test, a null port would match an unset default_ and be dereferenced below.
    if (port != nullptr && port == default_) {
        output = default_;
        default_ = nullptr;
    } else {
        for (std::size_t i = 0; i < ranges_.size() && output == nullptr; ++i) {
            BusMapping* const candidate = ranges_.at(i);
            if (candidate != nullptr && candidate == port)
                output = candidate;
        }
        if (output == nullptr)
            return;
        ranges_.remove(output);
        rebuildSpans();
    }
    // Announced after the output has left the map, so a listener that calls back no longer finds
    // it, and before the delete, because its range is read here.
    announce(output->base_, output->end_ - output->base_);
    delete output;
}

void BusDecoder::announce(std::uint64_t base, std::uint64_t size)
{
    if (input_.busMapChanged.reachesImplementation())
        input_.busMapChanged(base, size);
}

template <bool Unobserved, class Access>
inline void BusDecoder::moveToOutput(DownstreamRequest<Access>& request, BusMapping const& output)
{
    using namespace BusDecoder_cpp;
    // With base 0x1000, target base 0x8000 and target size 0x1000, address 0x3234 has page 0x3000
    // and offset 0x2000, which folds to 0. The target page is 0x8000 and the address becomes
    // 0x8234.
    std::uint64_t const address = request.address;
    std::uint64_t const page = address & ~kPageBits;
    std::uint64_t offset = page - output.base_;
    // The division is spent only on pages beyond the first copy of the window.
    if (offset >= output.targetSize_)
        offset %= output.targetSize_;
    std::uint64_t const targetPage = offset + output.targetBase_;
    // False when the target page would run past the last address.
    bool const fits = targetPage <= kLastAddress - kPageBits;
    // The difference wraps when the target lies below the source, and the sum wraps back: 0x3234 +
    // (0 - 0x3000) is 0x234.
    request.address = address + (targetPage - page);
    // The target high is implied by the source range; an empty target (low
    // 1) empties the narrowed windows.
    AddressRange const source{page, page + kPageBits};
    if constexpr (Unobserved)
        request.channel->narrowUnobserved(source, fits ? targetPage : 1);
    else
        request.channel->narrowValidRange(source, fits ? targetPage : 1);
}

template <class Access>
inline BusDecoder::BusMapping* BusDecoder::passDecoded(DownstreamRequest<Access>& request)
{
    if (Access::isRead && BusMapSingleton::mayLinkTarget())
        return nullptr;
    Channel<Access> const& channel = *request.channel;
    Span const* const span = lastHitHolding(request.address);
    // These tests precede any change to the request, because route translates it from the start
    // and would otherwise shift an address already moved.
    if (channel.notRoutedByAddress() || span == nullptr || !channel.windowsUnobserved())
        return nullptr;
    moveToOutput<true>(request, *span->output);
    return span->output;
}

template <class Access>
Tx_Result BusDecoder::route(DownstreamRequest<Access>& request,
                            zg::SlaveConnector<Tx_Result(DownstreamRequest<Access>*)> Bus::*behaviour,
                            AbortingDownStreamRequestEndpoint<Access>& abort)
{
    using namespace BusDecoder_cpp;
    // A read taken as a discovery probe is not decoded; it walks the outputs and returns.
    if (Access::isRead && BusMapSingleton::instance().linkTarget(&node_)) {
        discoverOutputs();
        return Tx_Result(1);
    }
    Channel<Access>& channel = *request.channel;
    if (!channel.notRoutedByAddress()) {
        if (BusMapping* output = lookup(request.address)) {
            moveToOutput<false>(request, *output);
            // The member pointer picks the read or write connector, so both directions share this
            // code.
            return (output->*behaviour)(&request);
        }
        // The abort is valid for this page alone, as neighbouring pages may be mapped: 0x5678
        // narrows the window to 0x5000..0x5fff.
        std::uint64_t const page = request.address & ~kPageBits;
        channel.narrowValidRange(AddressRange{page, page + kPageBits}, page);
    } else if (channel.kind() == 0) {
        // Only kind 0 is reported; other kinds not routed by address go on to the abort without a
        // message.
        fatalStream() << getHierarchicalName() << msg::routing::kNotRoutedByAddress << std::flush;
    }
    return request.completeAtEndpoint(abort);
}

Tx_Result BusDecoder::doReadAccess(DownstreamRequest<AccessRead>* request)
{
    if (BusMapping* const output = passDecoded(*request))
        return output->doReadAccess(request);
    return route(*request, &Bus::doReadAccess, abortRead_);
}

Tx_Result BusDecoder::doWriteAccess(DownstreamRequest<AccessWrite>* request)
{
    if (BusMapping* const output = passDecoded(*request))
        return output->doWriteAccess(request);
    return route(*request, &Bus::doWriteAccess, abortWrite_);
}

void BusDecoder::discoverDownstreamChildDVMNodes(DVM::DownstreamVisitor* visitor)
{
    // A visitor is not routed by address: it goes to each range output that reaches an
    // implementation, then to the default.
    ranges_.walk([visitor](BusMapping* output) {
        if (output->discoverDownstreamChildDVMNodes.reachesImplementation())
            output->discoverDownstreamChildDVMNodes(visitor);
    });
    if (default_ != nullptr && default_->discoverDownstreamChildDVMNodes.reachesImplementation())
        default_->discoverDownstreamChildDVMNodes(visitor);
}

void BusDecoder::discoverOutputs()
{
    std::string const name = getHierarchicalName();
    std::uint32_t outputs = 0;
    // The default output is neither probed nor counted. A range output is counted even when
    // discover returns no link for it.
    ranges_.walk([&](BusMapping* output) {
        ++outputs;
        if (BusLink* link = node_.discover(output, name.c_str())) {
            link->base = output->base_;
            link->end = output->end_;
            link->offset = output->targetBase_;
        }
    });
    node_.setPorts(outputs);
    node_.setName(name, false);
}

void BusDecoder::outputMapChanged(BusMapping* output, std::uint64_t changedBase, std::uint64_t changedSize)
{
    using namespace BusDecoder_cpp;
    if (!input_.busMapChanged.reachesImplementation())
        return;
    // Copied because announce may re-enter the decoder and unmap this output; from here on the
    // pointer is only compared, never dereferenced.
    std::uint64_t const B = output->base_;
    std::uint64_t const E = output->end_;
    std::uint64_t const T = output->targetBase_;
    std::uint64_t const S = output->targetSize_;
    // The changed part of the target window, in target addresses. The saturating sums keep a
    // reported size that runs past the last address from wrapping hi below lo. An empty window
    // always returns below, so S is not 0 in the divisions.
    std::uint64_t const lo = std::max(changedBase, T);
    std::uint64_t const hi = std::min(saturatingAdd(changedBase, changedSize), saturatingAdd(T, S));
    if (lo >= hi)
        return;
    std::uint64_t const d1 = lo - T;
    std::uint64_t const d2 = hi - T;
    bool const whole = lo == T && hi == T + S;
    std::uint64_t e = B + d1;
    std::uint64_t f = E;
    if (!whole) {
        // G is where the last, possibly partial, copy starts. With B 0x10000, E 0x12800, S 0x1000
        // and a change at offsets 0x200 to 0x300, G is 0x12000 and f is 0x12300. With E at 0x12100
        // that copy ends before the changed part, so f falls back to 0x11300.
        std::uint64_t const G = B + S * ((E - B) / S);
        f = E < G + d1 ? G + d2 - S : std::min(E, G + d2);
    }
    // The start of the window copy that holds x.
    auto const copyStart = [B, S](std::uint64_t x) { return B + S * ((x - B) / S); };
    // Each pass settles one segment from e to m, either visible or skipped. With [0x11000,
    // 0x12000) hidden in a wholly changed [0x10000, 0x14000), the passes report 0x10000 to
    // 0x11000, skip to 0x12000, then report the rest.
    while (e < f) {
        std::uint64_t m = f;
        // Ranges after this one in the list hide parts of it.
        {
            zg::WalkSafeList<BusMapping, 4>::Walk const walk(ranges_);
            for (std::size_t i = ranges_.size(); i-- > 0;) {
                BusMapping* const hider = ranges_.at(i);
                // The default output is not in the list, so this never stops the search for it and
                // every range can hide it.
                if (hider == output)
                    break;
                if (hider == nullptr || !(hider->base_ < m && hider->end_ > e))
                    continue;
                // A hider that starts further on cuts the segment short. One that covers e moves
                // both ends past itself, leaving nothing to report in this pass.
                if (e < hider->base_) {
                    m = hider->base_;
                } else {
                    e = hider->end_;
                    m = hider->end_;
                }
            }
        }
        if (e < m) {
            // When the whole window changed, every address of the segment did, so one call covers
            // it.
            if (whole) {
                announce(e, m - e);
            } else {
                // v steps through the starts of the changed part, one window copy apart: 0x10200,
                // 0x11200 and 0x12200 in the example with f at 0x12300 and nothing hidden.
                std::uint64_t v = copyStart(e) + d1;
                if (v < e) {
                    if (copyStart(e) + d2 >= e)
                        announce(e, copyStart(e) + d2 - e);
                    v += S;
                }
                std::uint64_t const last = copyStart(m);
                if (last + d2 > m && last + d1 < m)
                    announce(last + d1, m - last - d1);
                for (; v < last + d2; v += S)
                    announce(v, hi - lo);
            }
        }
        e = m;
    }
}

}  // namespace pv
