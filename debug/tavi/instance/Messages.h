#ifndef DEBUG_TAVI_INSTANCE_MESSAGES_H
#define DEBUG_TAVI_INSTANCE_MESSAGES_H

// Every text that the Tavi instance code prints or returns, in one place,
// one block per part of the library. Format strings take printf arguments in
// the order their comment gives.

namespace tavi {
namespace msg {

// Instance core: instance, function decoder, pending requests, call stubs,
// built-in functions, event callbacks and proxy functions.
constexpr char const kNotImplementedYet[] = "not implemented yet";

// (end of instance core block)

}  // namespace msg
}  // namespace tavi

#endif
