#include "Framework/zg/objects/Node.h"

namespace zg {

Node::~Node() = default;

std::string hierarchicalName(Node const* parent, std::string const& name)
{
    if (parent == nullptr)
        return name;
    return parent->getHierarchicalName() + "." + name;
}

}  // namespace zg
