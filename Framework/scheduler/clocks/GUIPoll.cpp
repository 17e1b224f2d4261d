/*
 * Lets a host thread pace GUI updates while the updates themselves run on the simulation thread.
 * Each pass of workerLoop raises the asynchronous signal unless a request is still pending, then
 * marks a tick. deliver answers the signal and clears both flags; idle serves a marked tick
 * without waiting for the signal. init starts the thread, and terminate or the destructor ends it
 * by setting stop_, waking its sleep and joining it.
 */
#include "Framework/scheduler/clocks/GUIPoll.h"

#include "Framework/scheduler/clocks/Messages.h"
#include "Framework/zg/parameters/Params.h"

#include <cctype>
#include <cstdio>
#include <exception>

namespace GUIPoll_cpp {

// "false" in any case, "0" and the empty text are false; anything else true.
bool readHasGui(zg::Params const& params)
{
    std::string text;
    if (!zg::Params::getString(params, "has_gui", text))
        return true;
    if (text.empty() || text == "0")
        return false;
    static constexpr char kFalse[] = "false";
    // sizeof counts the terminating zero, so the length compared is 5. Equal lengths also keep
    // kFalse[i] within the letters below.
    if (text.size() != sizeof(kFalse) - 1)
        return true;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // std::tolower is undefined for negative values other than EOF, which a plain char may
        // hold; hence the cast.
        if (std::tolower(static_cast<unsigned char>(text[i])) != kFalse[i])
            return true;
    }
    return false;
}

}  // namespace GUIPoll_cpp

GUIPollCallback::GUIPollCallback()
{
    addBehaviour("updateCallback", &updateCallback);
    updateCallback.bindDefault(this, &ignoreUpdate);
}

GUIPollCallback::~GUIPollCallback() = default;

void GUIPollCallback::ignoreUpdate(void*) {}

GUIPoll::GUIPoll(std::string const& instancePath, zg::SimulationContext* context, zg::Params const& params)
    : zg::Component(instancePath, context, &params),
      asyncSignal_(makeChildName(zg::msg::clocks::kGUIPollSignalName), context)
{
    publishPort("gui_callback", &gui_callback);
    zg::ZGControlProtocol& control = getControlPort();
    control.idle.bindMember<&GUIPoll::idle>(this);
    control.terminate.bindMember<&GUIPoll::terminate>(this);
    control.init.bindMember<&GUIPoll::init>(this);
    asyncSignal_.async_callback.signal.bindMember<&GUIPoll::deliver>(this);
    delay_ = zg::Params::getUint32Or(params, "delay_ms", 50);
    hasGui_ = GUIPoll_cpp::readHasGui(params);
    os_event_create(&sleep_, true, false);
}

GUIPoll::~GUIPoll()
{
    if (worker_.joinable() && worker_.get_id() != std::this_thread::get_id())
        stopWorker();
    // Closed only after the join, since the worker may be waiting on it.
    os_close_handle(sleep_);
}

void GUIPoll::init()
{
    if (!hasGui_ || worker_.joinable())
        return;
    // Clears the request a former terminate left behind; otherwise the new worker would leave its
    // loop at once.
    stop_.store(false);
    worker_ = std::thread(&GUIPoll::workerLoop, this);
}

void GUIPoll::idle()
{
    // Reads and clears in one step, so three ticks since the last idle give one update, and a tick
    // set during the callback is kept for the next idle.
    if (tick_.exchange(false))
        gui_callback.updateCallback();
}

void GUIPoll::terminate()
{
    stop_.store(true);
    os_event_set(sleep_);
    if (hasGui_ && worker_.joinable())
        worker_.join();
}

void GUIPoll::stopWorker()
{
    stop_.store(true);
    os_event_set(sleep_);
    worker_.join();
}

void GUIPoll::deliver()
{
    // Cleared before the callback, so that a pass of the worker during a long update can already
    // raise the next request.
    pending_.store(false);
    tick_.store(false);
    gui_callback.updateCallback();
}

void GUIPoll::workerLoop()
{
    os_set_thread_name(nullptr, zg::msg::clocks::kGUIPollThreadName);
    // A thread body ends at its own edge: nothing may escape into std::terminate.
    try {
        while (!stop_.load()) {
            if (!pending_.exchange(true))
                asyncSignal_.async_control.signal();
            tick_.store(true);
            workerTicks_.fetch_add(1, std::memory_order_relaxed);
            if (delay_ == 0) {
                // A zero period must still give the processor away once per
                // tick, or the worker starves everything else on its core.
                std::this_thread::yield();
                workerYields_.fetch_add(1, std::memory_order_relaxed);
            } else {
                os_event_wait(sleep_, delay_);
            }
        }
    } catch (std::exception const& error) {
        std::fprintf(stderr, zg::msg::clocks::kWorkerEndedByException, zg::msg::clocks::kGUIPollThreadName,
                     error.what());
    }
}
