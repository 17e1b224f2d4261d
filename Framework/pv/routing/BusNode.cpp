#include "Framework/pv/routing/BusNode.h"

#include "Framework/pv/routing/BusMapSingleton.h"
#include "Framework/pv/routing/Messages.h"
#include "Framework/pv/routing/TopologyLists.h"
#include "Framework/zg/support/TextUtils.h"

#include <algorithm>
#include <ostream>

namespace pv {

namespace {

namespace text = msg::routing;
using topology::eraseFirst;

}  // namespace

BusNode::Handler::Handler()
{
    BusMapSingleton::instance().listeners.push_back(this);
}

BusNode::Handler::~Handler()
{
    eraseFirst(BusMapSingleton::instance().listeners, this);
}

BusNode::BusNode() : record_(new BusNodeRecord)
{
    record_->node = this;
    BusMapSingleton::instance().allNodes.push_back(this);
}

BusNode::~BusNode()
{
    BusMapSingleton& registry = BusMapSingleton::instance();
    for (BusLink* link : registry.allLinks) {
        if (link->source == this)
            link->source = nullptr;
        if (link->target == this)
            link->target = nullptr;
    }
    eraseFirst(registry.allNodes, this);
    delete record_;
}

std::uint32_t BusNode::getNodeType() const
{
    return kBusNodePlaceholder;
}

std::uint32_t BusNode::getNodeRevision() const
{
    return 2;
}

bool BusNode::isMaster() const
{
    return false;
}

void BusNode::describe(std::ostream&) const {}

void BusNode::setName(std::string const& text, bool cutAtLastPoint)
{
    if (named_ || record_->active != 0)
        return;
    std::string::size_type const point = cutAtLastPoint ? text.rfind('.') : std::string::npos;
    name_ = point == std::string::npos ? text : text.substr(0, point);
    named_ = !text.empty();
}

bool BusNode::enter(bool walk, bool snoop, char const* componentName)
{
    if (named_)
        return false;
    BusMapSingleton& registry = BusMapSingleton::instance();
    if (record_->active++ == 0) {
        auto* link = new BusLink;
        link->source = this;
        link->snoop = snoop ? 1 : 0;
        registry.allLinks.push_back(link);
        registry.walkStack.push_back(link);
        registry.expectingTarget = walk ? 1 : 0;
        return walk;
    }
    if (record_->loopReported != 0)
        return false;
    record_->loopReported = 1;
    std::string warning = text::kBusLoop;
    if (componentName != nullptr) {
        warning += text::kBusLoopNearBegin;
        warning += componentName;
        warning += text::kBusLoopNearEnd;
    }
    warning += text::kLineEnd;
    registry.warn(warning.c_str());
    return false;
}

BusLink* BusNode::leave()
{
    if (named_)
        return nullptr;
    if (record_->active-- != 1)
        return nullptr;
    BusMapSingleton& registry = BusMapSingleton::instance();
    BusLink* link = registry.walkStack.back();
    registry.walkStack.pop_back();
    if (registry.expectingTarget != 0) {
        // Nothing answered the probe: the port leads nowhere known.
        auto* placeholder = new BusNode;
        registry.placeholders.push_back(placeholder);
        link->target = placeholder;
    }
    registry.expectingTarget = 0;
    BusNode* const target = link->target;
    auto const sameTarget = [target](BusLink const* other) { return other->target == target; };
    if (target != this && std::none_of(record_->outgoing.begin(), record_->outgoing.end(), sameTarget))
        record_->outgoing.push_back(link);
    if (target != nullptr && target != link->source) {
        std::vector<BusLink*>& incoming = target->record_->incoming;
        BusNode* const source = link->source;
        auto const sameSource = [source](BusLink const* other) { return other->source == source; };
        if (std::none_of(incoming.begin(), incoming.end(), sameSource))
            incoming.push_back(link);
    }
    return link;
}

std::uint32_t MasterBusNode::getNodeType() const
{
    return kBusNodeMaster;
}

bool MasterBusNode::isMaster() const
{
    return true;
}

std::uint32_t DecoderBusNode::getNodeType() const
{
    return kBusNodeDecoder;
}

void DecoderBusNode::describe(std::ostream& out) const
{
    out << text::kDescribePorts << ports_;
}

std::uint32_t MapperBusNode::getNodeType() const
{
    return kBusNodeMapper;
}

std::uint32_t SlaveBusNode::getNodeType() const
{
    return kBusNodeSlave;
}

void SlaveBusNode::describe(std::ostream& out) const
{
    out << text::kDescribeSize;
    zg::printHex64(out, size_);
    std::vector<BusLink*> const& incoming = getRecord().incoming;
    auto const range = [&out](BusLink const* link) {
        zg::printHex64(out, link->base);
        out << text::kDescribeRangeSeparator;
        zg::printHex64(out, link->end);
        out << text::kDescribeRangeEnd;
    };
    if (incoming.size() == 1) {
        out << text::kDescribeRange;
        range(incoming.front());
        return;
    }
    for (std::size_t i = 0; i < incoming.size(); ++i) {
        out << text::kDescribeLink << i << text::kDescribeLinkRange;
        range(incoming[i]);
    }
}

}  // namespace pv
