#include "debug/voka_server/FrameAssembler.h"

#include <algorithm>

namespace vexal {

void FrameAssembler::append(uint8_t const* bytes, size_t count)
{
    size_t const needed = payload_.size() + count;
    if (needed > payload_.capacity())
        payload_.reserve(std::min<size_t>(length_, std::max(needed, payload_.capacity() * 2)));
    payload_.insert(payload_.end(), bytes, bytes + count);
}

void FrameAssembler::frameDone()
{
    headerHeld_ = 0;
    ++framesCompleted_;
}

}  // namespace vexal
