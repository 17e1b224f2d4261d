#include "Framework/pv/mapper/MapperDVMNode.h"

#include "Framework/components/ports/WendraMapperControl.h"
#include "Framework/zg/objects/Component.h"

namespace pv {

void MapperDVMNode::dvm_node_collection_t::visit(DVMNode*, std::uint32_t) {}

std::string MapperDVMNode::dvm_node_collection_t::ownerName() const
{
    return owner->getName();
}

void MapperDVMNode::dvm_node_collection_t::print(std::ostream&, std::string const&) const {}

MapperDVMNode::MapperDVMNode(zg::Component& component, Bus& input, Bus* outputs, std::size_t outputCount,
                             WendraMapperControl& control)
    : component_(component), input_(input), outputs_(outputs), outputCount_(outputCount), control_(control)
{
}

MapperDVMNode::~MapperDVMNode() = default;

void MapperDVMNode::bindBehaviours(MapperModes const& modes)
{
    modes_ = modes;
}

DVMArc* MapperDVMNode::makeArc(std::uint32_t port)
{
    arcs_.push_back(std::make_unique<DVMArc>(DVMArc{this, port}));
    return arcs_.back().get();
}

void MapperDVMNode::acceptDownstreamVisitor(DVM::DownstreamVisitor* visitor, std::uint32_t key)
{
    visitor->visit(this, key);
}

void MapperDVMNode::acceptUpstreamVisitor(DVM::UpstreamVisitor* visitor, std::uint32_t key)
{
    visitor->visit(this, key);
}

std::string const& MapperDVMNode::getName()
{
    if (name_.empty())
        name_ = component_.getHierarchicalName();
    return name_;
}

void MapperDVMNode::discover() {}

void MapperDVMNode::print(std::ostream&, std::string const&) {}

DVM::error_response_t MapperDVMNode::handleUpstreamDVMMessage(DVMNode*, std::uint32_t, DVM::Message*)
{
    return DVM::error_response_t(0);
}

DVM::error_response_t MapperDVMNode::handleDownstreamDVMMessage(DVMNode*, std::uint32_t, DVM::Message*)
{
    return DVM::error_response_t(0);
}

bool MapperDVMNode::getDVMNodesCanSendTo(std::vector<DVMNodeRecord>&, std::vector<DVMNodeRecord>&)
{
    return false;
}

void MapperDVMNode::injectSnoopRequest(ACE::SnoopRequest*, bool) {}

void MapperDVMNode::injectSnoopRequestOnUpstreamPort(unsigned, ACE::SnoopRequest*, bool) {}

void MapperDVMNode::checkOwnerBindings() {}

void MapperDVMNode::snoopFromDownstream(ACE::SnoopRequest*, bool) {}

}  // namespace pv
