#ifndef TESTS_SUPPORT_WAITFOREXECMODE_H
#define TESTS_SUPPORT_WAITFOREXECMODE_H

#include "Framework/zg/interfaces/VOKA.h"

#include <chrono>
#include <cstdint>
#include <thread>

namespace zg_test {

/// Asks the target for its execution mode until it reports mode, for up to
/// 10 s of host time; false when it did not come.
inline bool waitForExecMode(vexal::VOKA* target, std::uint32_t mode)
{
    for (int i = 0; i < 10000; ++i) {
        std::uint32_t current = 99;
        if (target->VOKAExecGetMode(&current) == vexal::VOKA_STATUS_OK && current == mode)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

}  // namespace zg_test

#endif
