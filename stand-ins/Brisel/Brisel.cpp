// Stand-in for the outside registry library: it keeps one object-registry block
// per process and hands it to every framework copy that asks. The block is
// never freed, so addresses handed out stay valid until the process ends.

#include "Framework/zg/support/ObjectRegistry.h"

#include <cstring>
#include <new>

namespace {

alignas(ObjectRegistry::Block) unsigned char storage[sizeof(ObjectRegistry::Block)];

ObjectRegistry::Block* makeBlock()
{
    auto* block = reinterpret_cast<ObjectRegistry::Block*>(storage);
    std::memset(storage, 0, sizeof storage);
    new (block->lock) std::mutex;
    return block;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) ObjectRegistry::Block* orvan_getSingletonRegistry()
{
    static ObjectRegistry::Block* const block = makeBlock();
    return block;
}
