#ifndef FRAMEWORK_PV_ROUTING_TOPOLOGYLISTS_H
#define FRAMEWORK_PV_ROUTING_TOPOLOGYLISTS_H

#include <algorithm>
#include <vector>

namespace pv {
namespace topology {

/// Removes the first occurrence of item, keeping the order of the rest.
template <class T>
void eraseFirst(std::vector<T*>& list, T* item)
{
    auto const found = std::find(list.begin(), list.end(), item);
    if (found != list.end())
        list.erase(found);
}

}  // namespace topology
}  // namespace pv

#endif
