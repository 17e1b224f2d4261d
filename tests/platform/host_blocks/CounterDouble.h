#ifndef TESTS_PLATFORM_HOST_BLOCKS_COUNTERDOUBLE_H
#define TESTS_PLATFORM_HOST_BLOCKS_COUNTERDOUBLE_H

// A system counter as its consumers see it: a count the test sets, and
// callback requests that it serves when the count reaches them. A request
// for a count already reached is answered at once, inside the request;
// pending ones are served lowest first (in arrival order among equals)
// when the count moves. Each answer is signalUpdate to every consumer.

#include "Framework/components/ports/GeneratedPorts.h"
#include "Framework/zg/objects/Port.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace host_blocks_test {

class CounterDouble
{
public:
    CounterDouble()
    {
        port.getCounterValue.bind(
            this, [](void* self) -> unsigned long long { return static_cast<CounterDouble*>(self)->count; });
        port.requestSignalUpdate.bind(
            this, [](void* self, unsigned long long value) { static_cast<CounterDouble*>(self)->request(value); });
    }
    CounterDouble(CounterDouble const&) = delete;
    CounterDouble& operator=(CounterDouble const&) = delete;

    /// Joins a consumer's counter port.
    void connect(zg::Port* consumer) { zg::Port::connectToWithResult(&port, consumer); }

    /// Moves the count and serves every pending request it reached.
    void setCount(std::uint64_t value)
    {
        count = value;
        for (;;) {
            auto next = std::min_element(pending.begin(), pending.end());
            if (next == pending.end() || *next > count)
                return;
            pending.erase(next);
            port.signalUpdate();
        }
    }

    Meridan_NMS::CounterInterface_63 port;
    std::uint64_t count = 0;
    std::vector<std::uint64_t> pending;
    /// Every request made, in order.
    std::vector<std::uint64_t> requests;

private:
    void request(std::uint64_t value)
    {
        requests.push_back(value);
        if (value <= count)
            port.signalUpdate();
        else
            pending.push_back(value);
    }
};

}  // namespace host_blocks_test

#endif
