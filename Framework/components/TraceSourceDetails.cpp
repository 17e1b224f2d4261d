#include "Framework/components/TraceSourceDetails.h"

#include <cstring>

namespace trace_source_details {

base::~base() = default;

char const* base::keepName(std::string const& name)
{
    auto copy = std::make_unique<char[]>(name.size() + 1);
    std::memcpy(copy.get(), name.c_str(), name.size() + 1);
    names_.push_back(std::move(copy));
    return names_.back().get();
}

}  // namespace trace_source_details
