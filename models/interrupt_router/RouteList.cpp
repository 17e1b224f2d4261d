#include "models/interrupt_router/RouteList.h"

#include <sstream>

namespace Interrupt_Router_NS {

std::size_t readRouteList(std::string const& text, std::uint32_t* values, std::size_t capacity)
{
    std::istringstream stream(text);
    std::size_t count = 0;
    std::uint32_t number = 0;
    while (stream >> number) {
        if (count == capacity)
            return capacity + 1;
        values[count++] = number;
        if (stream.peek() == ',')
            stream.get();
    }
    return count;
}

}  // namespace Interrupt_Router_NS
