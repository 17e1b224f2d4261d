#include "Framework/zg/support/HandleReserve.h"
#include "Framework/zg/support/OSSocket.h"

#include "tests/support/ChildProcess.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {
namespace handle_reserve_test {

constexpr os_ipv4_address kLoopback = {{127, 0, 0, 1}};

// Whether the peer of a connected client has closed it: end of stream or a
// reset within the time. poll takes no handle, which the test has none of.
bool closedByPeer(os_socket_t client)
{
    pollfd entry{client, POLLIN, 0};
    if (::poll(&entry, 1, 10000) != 1)
        return false;
    char byte;
    std::size_t count = 0;
    os_socket_status const status = os_socket_receive(client, &byte, 1, &count);
    return (status == os_socket_ok && count == 0) || status == os_socket_reset;
}

// In a child: the handle limit is process-wide. Three newcomers queue on a
// listener of a process out of handles, where an accept fails and leaves
// them waiting; the reserve takes them one at a time (at most as many as
// asked each time) and refuses them, and is held again afterwards.
TEST(HandleReserve, TakesTheNewcomersWaitingAtTheOpenFileLimitOneAtATime)
{
    ChildResult const result = runInChild([] {
        os_socket_t listener = os_invalid_socket;
        std::uint16_t port = 0;
        if (os_socket_create_tcp(&listener) != os_socket_ok ||
            os_socket_listen_first_free(&listener, kLoopback, 0, 0, 8, &port, nullptr) != os_socket_ok ||
            os_socket_set_nonblocking(listener, true) != os_socket_ok)
            return 10;
        zg::HandleReserve reserve;
        reserve.take();
        if (!reserve.held())
            return 11;
        std::vector<os_socket_t> clients(3, os_invalid_socket);
        for (os_socket_t& client : clients) {
            if (os_socket_create_tcp(&client) != os_socket_ok)
                return 12;
        }
        rlimit low;
        getrlimit(RLIMIT_NOFILE, &low);
        low.rlim_cur = 256;
        setrlimit(RLIMIT_NOFILE, &low);
        std::vector<int> filler;
        for (int fd; (fd = dup(1)) >= 0;)
            filler.push_back(fd);
        for (os_socket_t client : clients) {
            if (os_socket_connect(client, kLoopback, port) != os_socket_ok)
                return 13;
        }
        os_socket_t accepted = os_invalid_socket;
        if (os_socket_accept(listener, &accepted, nullptr, nullptr) != os_socket_error)
            return 14;
        int refused = 0;
        auto refuseOne = [&] {
            os_socket_t newcomer = os_invalid_socket;
            os_socket_status const status = os_socket_accept(listener, &newcomer, nullptr, nullptr);
            if (status != os_socket_ok)
                return status == os_socket_aborted ? zg::HandleReserve::Taken::gone : zg::HandleReserve::Taken::none;
            ++refused;
            os_socket_close(newcomer);
            return zg::HandleReserve::Taken::refused;
        };
        reserve.refuseWaiting(2, refuseOne);
        if (refused != 2 || !reserve.held() || !closedByPeer(clients[0]) || !closedByPeer(clients[1]))
            return 15;
        reserve.refuseWaiting(64, refuseOne);
        if (refused != 3 || !reserve.held() || !closedByPeer(clients[2]))
            return 16;
        // Without a handle to hold, nothing is taken; the next handle freed
        // becomes the reserve.
        reserve.release();
        int const last = dup(1);
        reserve.take();
        if (last < 0 || reserve.held())
            return 17;
        close(last);
        reserve.take();
        if (!reserve.held())
            return 18;
        std::printf("refused %d\n", refused);
        return 0;
    });
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(0, result.status) << result.output;
}

}  // namespace handle_reserve_test
}  // namespace
