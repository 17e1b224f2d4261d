#include "Framework/trace/sources/KeptStrings.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace KeptStrings_cpp {

using List = std::vector<std::unique_ptr<char[]>>;

// Both are constant-initialised: the list may be asked for before the load
// step has reserved it, and is released by the unload step, not at exit.
std::mutex listLock;
List* list = nullptr;

}  // namespace KeptStrings_cpp

namespace zg {

char const* keepStaticString(char const* text)
{
    namespace kept = KeptStrings_cpp;
    if (text == nullptr)
        return nullptr;
    std::size_t const size = std::strlen(text) + 1;
    auto copy = std::make_unique<char[]>(size);
    std::memcpy(copy.get(), text, size);
    std::lock_guard<std::mutex> const guard(kept::listLock);
    if (kept::list == nullptr)
        kept::list = new kept::List;
    kept::list->push_back(std::move(copy));
    return kept::list->back().get();
}

void reserveKeptStrings(std::size_t count)
{
    namespace kept = KeptStrings_cpp;
    std::lock_guard<std::mutex> const guard(kept::listLock);
    if (kept::list == nullptr)
        kept::list = new kept::List;
    kept::list->reserve(count);
}

void releaseKeptStrings()
{
    namespace kept = KeptStrings_cpp;
    std::lock_guard<std::mutex> const guard(kept::listLock);
    if (kept::list == nullptr)
        return;
    kept::list->clear();
    delete kept::list;
    kept::list = nullptr;
}

}  // namespace zg
