#ifndef TESTS_SUPPORT_SIGNALPROBE_H
#define TESTS_SUPPORT_SIGNALPROBE_H

#include "Framework/zg/ports/Signal.h"

namespace zg_test {

/// A signal input that remembers the state driven onto it last and counts
/// the drives. Starts Clear; connect `port` to the output under test.
struct SignalProbe
{
    SignalProbe()
    {
        port.setValue.bind(this, [](void* self, zg::Signal::State state) {
            auto* probe = static_cast<SignalProbe*>(self);
            probe->state = state;
            ++probe->drives;
        });
    }
    bool asserted() const { return state == zg::Signal::Set; }

    zg::Signal port;
    zg::Signal::State state = zg::Signal::Clear;
    int drives = 0;
};

}  // namespace zg_test

#endif
