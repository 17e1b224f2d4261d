#include "Framework/zg/Node.h"

#include "Framework/zg/TypeName.h"

#include <typeinfo>

namespace zg {

Node::~Node() = default;

std::string NodeImplWithBase<Node>::getTypeName() const
{
    return undecoratedTypeName(typeid(*this));
}

std::string NodeImplWithBase<Node>::getHierarchicalName() const
{
    if (parent_ == nullptr)
        return name_;
    return parent_->getHierarchicalName() + "." + name_;
}

}  // namespace zg
