#include "Framework/zg/support/HandleReserve.h"

namespace zg {

void HandleReserve::take()
{
    if (handle_ == os_invalid_socket)
        os_socket_create_tcp(&handle_);
}

void HandleReserve::release()
{
    if (handle_ == os_invalid_socket)
        return;
    os_socket_close(handle_);
    handle_ = os_invalid_socket;
}

}  // namespace zg
