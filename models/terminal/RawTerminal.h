#ifndef MODELS_TERMINAL_RAWTERMINAL_H
#define MODELS_TERMINAL_RAWTERMINAL_H

#include "Framework/zg/ports/SerialData.h"
#include "models/terminal/SocketIO.h"
#include "models/terminal/Terminal.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

/// Carries a UART's bytes to one TCP client on the host and the client's
/// bytes back, through two 16 KiB rings and a worker thread "VLM Telnet" that
/// serves the socket. Modem signals: the high nibble holds the UART's outputs
/// as last set; of the low nibble bit 1 is clear-to-send, bits 2 and 3 what
/// the UART shows as data-set-ready and data-carrier-detect.
///
/// Serial behaviours, construction and destruction on the simulation thread;
/// the flow-control and data-lost flags are also written by the worker (the
/// handler enables flow control when a client connects).
class RawTerminal : public Terminal
{
public:
    static constexpr std::int32_t kRingSize = 0x4000;
    /// What receiveByte returns when no character waits.
    static constexpr unsigned short kNoData = 0x1000;
    static constexpr std::uint8_t kClearToSend = 0x02;
    static constexpr std::uint8_t kSignalsStarted = 0x0E;

    explicit RawTerminal(std::string const& instanceName);
    /// Stops and joins the worker; it notices within its longest wait.
    ~RawTerminal() override;

    /// Opens the listening socket, starts the worker, publishes "serial" and
    /// binds the control behaviours. Once, after the start port, handler and
    /// quiet are set. A terminal that found no port to listen on sends a
    /// fatal message at init, which ends the platform's start as failed.
    void startThread();
    void setQuiet(bool quiet);
    /// Enabling it after data was lost warns once on standard error, unless
    /// quiet. Any thread.
    void setCTSFlowControl(bool enable);
    /// The port listened on; 0 before startThread, and when no port could be
    /// listened on. Any thread.
    std::uint16_t getPort() const { return socketIO_.getPort(); }
    using Terminal::getPort;

    SerialData* getSerialPort() override { return &serial_; }
    void transmitByte(unsigned short data) override;
    unsigned short receiveByte() override;

    void signalsSet(unsigned char value);
    unsigned char signalsGet();

    SocketIO& socketIO() { return socketIO_; }

protected:
    /// Stops the worker and waits for it to end; a derived class calls it
    /// before it destroys what the worker uses (its handler).
    void stopWorker();

private:
    void init();
    void terminate();

    std::thread worker_;
    std::uint8_t modemSignals_ = 0;
    SerialData serial_;
    std::atomic<bool> ctsFlowControl_{false};
    std::atomic<bool> dataLost_{false};
    SocketIO socketIO_;
    bool quiet_ = false;
};

#endif
