/*
 * Supplies the default clock and poller wait by forwarding both to the operating system layer.
 */
#include "models/usernet/UserNetHostWait.h"

#include "Framework/zg/support/OSSync.h"

namespace UserNetHostWait_cpp {

class SystemWait final : public UserNetHostWait
{
public:
    std::uint64_t nowMs() override { return os_tick_count_ms(); }
    os_socket_status wait(os_socket_poller_t poller, int timeoutMs, bool* woken) override
    {
        return os_socket_poller_wait(poller, timeoutMs, woken);
    }
};

}  // namespace UserNetHostWait_cpp

UserNetHostWait::~UserNetHostWait() = default;

UserNetHostWait& UserNetHostWait::system()
{
    // Built on the first call and shared by all callers; the object holds no data of its own.
    static UserNetHostWait_cpp::SystemWait wait;
    return wait;
}
