#ifndef MODELS_INTERRUPT_ROUTER_ROUTELIST_H
#define MODELS_INTERRUPT_ROUTER_ROUTELIST_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace Interrupt_Router_NS {

/// Reads a route list ("3,3,7,..."): unsigned decimal numbers one after
/// another, leading white space skipped, one "," after a number skipped, up
/// to the first text that does not start a number. Stores at most
/// `capacity` numbers in `values`; returns how many the text holds, or
/// capacity + 1 when it holds more (the caller then keeps its array as it
/// was). Reads no further than one number past the capacity.
std::size_t readRouteList(std::string const& text, std::uint32_t* values, std::size_t capacity);

}  // namespace Interrupt_Router_NS

#endif
