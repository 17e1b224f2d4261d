/*
 * Passes characters between a serial port's behaviours and two byte rings, which a worker thread
 * running the socket loop empties and fills from the other end. Starting opens the listener,
 * launches the worker and binds init and terminate; init then binds the serial behaviours.
 * Whichever ring call ends a state the worker may be waiting out also wakes it.
 */
#include "models/terminal/RawTerminal.h"

#include "Framework/zg/support/OSSync.h"
#include "models/terminal/Messages.h"

#include <cstdio>
#include <cstring>

namespace msg = terminal::msg;

RawTerminal::RawTerminal(std::string const& instanceName)
    : Terminal(instanceName, nullptr), socketIO_(getName(), kRingSize)
{
}

RawTerminal::~RawTerminal()
{
    stopWorker();
}

// The stop request must precede the join, since the worker loop ends only on it. A repeated call
// finds nothing to join.
void RawTerminal::stopWorker()
{
    socketIO_.stop();
    if (worker_.joinable())
        worker_.join();
}

void RawTerminal::startThread()
{
    if (worker_.joinable())
        return;
    // Listening before the thread exists lets the worker see a settled listener, and init a
    // settled port and failure record.
    socketIO_.listen();
    worker_ = std::thread([this] {
        os_set_thread_name(nullptr, msg::kWorkerThreadName);
        socketIO_.run();
    });
    modemSignals_ = kSignalsStarted;
    publishPeerPort(msg::kPortSerial, &serial_);
    getControlPort().init.bindMember<&RawTerminal::init>(this);
    getControlPort().terminate.bindMember<&RawTerminal::terminate>(this);
}

void RawTerminal::init()
{
    serial_.dataTransmit.bindMember<&RawTerminal::transmitByte>(this);
    serial_.dataReceive.bindMember<&RawTerminal::receiveByte>(this);
    serial_.signalsSet.bindMember<&RawTerminal::signalsSet>(this);
    serial_.signalsGet.bindMember<&RawTerminal::signalsGet>(this);
    // The console is part of the platform: a terminal that cannot offer it
    // ends the start as failed rather than run on without it.
    if (getPort() == 0) {
        SocketIO::ListenFailure const& failure = socketIO_.failure();
        // Zero means that each port tried was held by another socket.
        if (failure.error == 0)
            printMessage(kSeverityFatal, msg::kNoFreePort, getName().c_str(), unsigned{failure.first},
                         unsigned{failure.last});
        else
            printMessage(kSeverityFatal, msg::kCannotListen, getName().c_str(), unsigned{failure.first},
                         unsigned{failure.last}, std::strerror(failure.error));
    }
}

// Only requests the stop; the join is left to stopWorker.
void RawTerminal::terminate()
{
    socketIO_.stop();
}

void RawTerminal::setQuiet(bool quiet)
{
    quiet_ = quiet;
    socketIO_.setQuiet(quiet);
}

void RawTerminal::setCTSFlowControl(bool enable)
{
    if (enable && dataLost_.load(std::memory_order_relaxed) && !ctsFlowControl_.load(std::memory_order_relaxed) &&
        !quiet_)
        std::fprintf(stderr, msg::kLostData, getName().c_str());
    ctsFlowControl_.store(enable, std::memory_order_relaxed);
}

void RawTerminal::transmitByte(unsigned short data)
{
    SocketIO::RingBuffer& ring = socketIO_.transmitRing();
    // Making room first lets the push succeed: 16384 slots hold at most 16383 bytes.
    if (socketIO_.dropOldestIfFull())
        dataLost_.store(true, std::memory_order_relaxed);
    bool const wasEmpty = ring.isEmpty();
    ring.push(static_cast<std::uint8_t>(data));
    // The worker waits for room to send only while the ring holds data.
    if (wasEmpty)
        socketIO_.wake();
}

unsigned short RawTerminal::receiveByte()
{
    SocketIO::RingBuffer& ring = socketIO_.receiveRing();
    bool const wasFull = ring.isFull();
    int const byte = ring.pop();
    if (byte < 0)
        return kNoData;
    // The worker reads the socket only while the ring has room.
    if (wasFull)
        socketIO_.wake();
    return static_cast<unsigned short>(byte);
}

void RawTerminal::signalsSet(unsigned char value)
{
    // With 0x0E stored, setting 0x35 gives 0x3E: the low nibble is kept.
    modemSignals_ = static_cast<std::uint8_t>((value & 0xF0) | (modemSignals_ & 0x0F));
}

unsigned char RawTerminal::signalsGet()
{
    // Without flow control a full ring still shows clear-to-send, and transmitByte then drops the
    // oldest byte. With it, 0x3E becomes 0x3C.
    if (!socketIO_.transmitRing().isFull() || !ctsFlowControl_.load(std::memory_order_relaxed))
        modemSignals_ |= kClearToSend;
    else
        modemSignals_ = static_cast<std::uint8_t>(modemSignals_ & ~kClearToSend);
    return modemSignals_;
}
