#ifndef FRAMEWORK_TAVI_INSTANCE_TAVIINSTRUCTIONCOUNTERS_H
#define FRAMEWORK_TAVI_INSTANCE_TAVIINSTRUCTIONCOUNTERS_H

#include <cstdint>

namespace tavi {
namespace q0lyn {

class TaviInstance;

/// The total of the instruction counters of the registered instances of this
/// process (TaviInstance::isInProcess; a peer's instances are not asked),
/// modulo 2^64, asked through `caller`'s non-throwing call stub. Each instance
/// contributes at most one counter: the first resource of its "Simulation"
/// group whose tag "isInstructionCounter" reads as true. An instance without
/// that group, or whose counter cannot be read or reads no word, contributes
/// nothing. `count`, when given, receives the number of counters added; it
/// keeps its value when the instance list cannot be had (the total is then 0).
/// A malformed answer raises the reader's TaviErrorException. Blocks while
/// the calls are answered; call it from a thread that may wait for them.
uint64_t readInstructionCounters(TaviInstance& caller, uint64_t* count = nullptr);

}  // namespace q0lyn
}  // namespace tavi

#endif
