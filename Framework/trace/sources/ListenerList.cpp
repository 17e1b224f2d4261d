#include "Framework/trace/sources/ListenerList.h"

#include <cassert>

namespace zg {

void ListenerList::add(Listener* listener)
{
    if (inlineCount_ < kInlineSlots)
        inline_[inlineCount_++] = listener;
    else
        overflow_.push_back(listener);
}

void ListenerList::dropLast()
{
    if (!overflow_.empty())
        overflow_.pop_back();
    else
        inline_[--inlineCount_] = nullptr;
}

void ListenerList::remove(Listener* listener)
{
    std::size_t const length = size();
    std::size_t found = 0;
    while (found < length && at(found) != listener)
        ++found;
    if (found == length || listener == nullptr)
        return;
    if (nesting_ != 0) {
        if (found + 1 == length) {
            dropLast();
            while (lastIsEmpty())
                dropLast();
        } else
            slot(found) = nullptr;
        return;
    }
    slot(found) = lastSlot();
    dropLast();
}

void ListenerList::clear()
{
    assert(nesting_ == 0);
    std::vector<Listener*>().swap(overflow_);
    for (auto& entry : inline_)
        entry = nullptr;
    inlineCount_ = 0;
}

void ListenerList::endIteration()
{
    assert(nesting_ != 0);
    if (--nesting_ != 0)
        return;
    while (lastIsEmpty())
        dropLast();
    for (std::size_t i = 0; i < size(); ++i) {
        if (slot(i) != nullptr)
            continue;
        slot(i) = lastSlot();
        dropLast();
        while (lastIsEmpty())
            dropLast();
    }
}

std::size_t ListenerList::skipEmpty(std::size_t index) const
{
    std::size_t const length = size();
    while (index < length && at(index) == nullptr)
        ++index;
    return index;
}

ListenerList::Listener*& ListenerList::lastSlot()
{
    assert(size() != 0);
    return slot(size() - 1);
}

ListenerListOwner::~ListenerListOwner()
{
    list_->walk([](ListenerList::Listener* listener) { listener->ownerGoingAway(); });
    list_->clear();
}

void ListenerListOwner::set(uint8_t value)
{
    if (value == value_)
        return;
    value_ = value;
    list_->walk([value](ListenerList::Listener* listener) { listener->valueChanged(value); });
}

}  // namespace zg
