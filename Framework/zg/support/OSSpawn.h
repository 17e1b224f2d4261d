#ifndef FRAMEWORK_ZG_SUPPORT_OSSPAWN_H
#define FRAMEWORK_ZG_SUPPORT_OSSPAWN_H

#include <string>
#include <vector>

/// Starts arguments[0], looked up on PATH when it holds no "/", with the
/// arguments as its argument list: no shell reads them, so no character in
/// them has a meaning beyond its own. The program runs detached, in a session
/// of its own, with an empty signal mask, standard input, output and error
/// inherited and every other descriptor closed; nothing waits for it and it
/// leaves no zombie behind when it ends. False when it could not be started
/// (no arguments, no such program, no resources). Any thread.
bool os_spawn_detached(std::vector<std::string> const& arguments);

#endif
