#include "Framework/pv/zolvar/Slab.h"

#include <new>
#include <sys/mman.h>
#include <vector>

namespace Zolvar {

template <unsigned SlabShift, unsigned PageShift>
class Slab<SlabShift, PageShift>::Guard
{
public:
    explicit Guard(Slab& slab) : mutex_(slab.locking_ ? &slab.mutex_ : nullptr)
    {
        if (mutex_ != nullptr)
            mutex_->lock();
    }
    ~Guard()
    {
        if (mutex_ != nullptr)
            mutex_->unlock();
    }
    Guard(Guard const&) = delete;
    Guard& operator=(Guard const&) = delete;

private:
    std::mutex* mutex_;
};

template <unsigned SlabShift, unsigned PageShift>
Slab<SlabShift, PageShift>* Slab<SlabShift, PageShift>::create(std::uint8_t* host, std::uint64_t bytes, bool locking)
{
    void* const memory = mmap(nullptr, sizeof(Slab), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return nullptr;
    return new (memory) Slab(host, bytes, locking);
}

template <unsigned SlabShift, unsigned PageShift>
void Slab<SlabShift, PageShift>::destroy(Slab* slab)
{
    if (slab == nullptr)
        return;
    slab->~Slab();
    munmap(slab, sizeof(Slab));
}

template <unsigned SlabShift, unsigned PageShift>
Slab<SlabShift, PageShift>::Slab(std::uint8_t* host, std::uint64_t bytes, bool locking)
    : host_(host), bytes_(bytes < kSize ? bytes : kSize), locking_(locking), pageBits_()
{
}

template <unsigned SlabShift, unsigned PageShift>
Slab<SlabShift, PageShift>::~Slab()
{
    Guard guard(*this);
    this->clearAll();
}

template <unsigned SlabShift, unsigned PageShift>
void Slab<SlabShift, PageShift>::remove(Element* element)
{
    Guard guard(*this);
    this->unlink(element);
}

template <unsigned SlabShift, unsigned PageShift>
std::uint8_t* Slab<SlabShift, PageShift>::access(std::uint64_t address, DMI::PageRequest& request, int mode)
{
    std::uint64_t const offset = address & (kSize - 1);
    std::uint64_t const pageOffset = offset & ~(kPageSize - 1);
    std::size_t const page = static_cast<std::size_t>(offset >> PageShift);
    request.pageBase = address & ~(kPageSize - 1);
    request.pageSize = kPageSize;
    request.pageHost = host_ + pageOffset;
    DMI::Master* const requester = request.master;
    if (mode == kAccessExclusiveClaim) {
        Guard guard(*this);
        for (Element* element = this->head(page); element != nullptr; element = element->next()) {
            if (element->object() != requester)
                element->object()->pageClaimed(request.pageBase, kPageSize);
        }
        if (requester != nullptr) {
            if (!requester->listed())
                this->insertHead(page, requester);
            requester->exclusiveMark = true;
        }
    } else if (mode == kAccessPageClaim) {
        Guard guard(*this);
        std::uint64_t& word = pageBits_[page / 64];
        std::uint64_t const bit = std::uint64_t(1) << (page % 64);
        if ((word & bit) == 0) {
            for (Element* element = this->head(page); element != nullptr; element = element->next())
                element->object()->pageClaimed(request.pageBase, kPageSize);
            word |= bit;
        }
        if (requester != nullptr && !requester->listed())
            this->insertHead(page, requester);
    }
    return host_ + offset;
}

template <unsigned SlabShift, unsigned PageShift>
void Slab<SlabShift, PageShift>::notifyWrite(std::uint64_t pageBase, std::uint64_t pageIndex, DMI::Master* master,
                                             bool registerMaster)
{
    std::size_t const page = static_cast<std::size_t>(pageIndex & (kPages - 1));
    Guard guard(*this);
    std::uint64_t& word = pageBits_[page / 64];
    std::uint64_t const bit = std::uint64_t(1) << (page % 64);
    if ((word & bit) != 0) {
        for (Element* element = this->head(page); element != nullptr; element = element->next())
            element->object()->pageWritten(pageBase, kPageSize);
        word &= ~bit;
    }
    if (registerMaster && master != nullptr && !master->listed())
        this->insertHead(page, master);
}

template <unsigned SlabShift, unsigned PageShift>
void Slab<SlabShift, PageShift>::clearExclusive(std::uint64_t address)
{
    std::size_t const page = static_cast<std::size_t>((address & (kSize - 1)) >> PageShift);
    // Targets are called after the lock is released: they may reach this slab.
    DMI::ExclusiveTarget* inlineTargets[8];
    std::vector<DMI::ExclusiveTarget*> moreTargets;
    std::size_t count = 0;
    {
        Guard guard(*this);
        for (Element* element = this->head(page); element != nullptr; element = element->next()) {
            DMI::Master* const master = element->object();
            if (!master->exclusiveMark)
                continue;
            master->exclusiveMark = false;
            if (master->exclusiveTarget == nullptr)
                continue;
            if (count < 8)
                inlineTargets[count] = master->exclusiveTarget;
            else
                moreTargets.push_back(master->exclusiveTarget);
            ++count;
        }
    }
    for (std::size_t index = 0; index < count; ++index)
        (index < 8 ? inlineTargets[index] : moreTargets[index - 8])->exclusiveCleared();
}

template class Slab<26, 12>;

}  // namespace Zolvar
