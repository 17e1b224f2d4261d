#include "Framework/trace/sources/ListenerList.h"

namespace zg {

ListenerListOwner::~ListenerListOwner()
{
    list_->walk([](ValueListener* listener) { listener->ownerGoingAway(); });
    list_->clear();
}

void ListenerListOwner::set(uint8_t value)
{
    if (value == value_)
        return;
    value_ = value;
    list_->walk([value](ValueListener* listener) { listener->valueChanged(value); });
}

}  // namespace zg
