#ifndef PLATFORM_EXTERNAL_SYSTEM_QD62_UARTBITS_H
#define PLATFORM_EXTERNAL_SYSTEM_QD62_UARTBITS_H

// The serial port's register offsets and bits and its children's rows,
// shared by its sources.

#include <cstddef>
#include <cstdint>

namespace qd62_uart_detail {

enum : std::uint32_t
{
    DR = 0x000,
    RSR = 0x004,
    FR = 0x018,
    IBRD = 0x024,
    FBRD = 0x028,
    LCR_H = 0x02C,
    CR = 0x030,
    IFLS = 0x034,
    IMSC = 0x038,
    RIS = 0x03C,
    MIS = 0x040,
    ICR = 0x044,
    PeriphID0 = 0xFE0,
    CellID3 = 0xFFC
};

// Flag register bits.
constexpr std::uint16_t kFrCts = 0x01;
constexpr std::uint16_t kFrModemInputs = 0x07;
constexpr std::uint16_t kFrDsrDcd = 0x06;
constexpr std::uint16_t kFrBusy = 0x08;
constexpr std::uint16_t kFrRxfe = 0x10;
constexpr std::uint16_t kFrTxff = 0x20;
constexpr std::uint16_t kFrRxff = 0x40;
constexpr std::uint16_t kFrTxfe = 0x80;

// Raw interrupt bits.
constexpr std::uint32_t kRisCts = 0x002;
constexpr std::uint32_t kRisRx = 0x010;
constexpr std::uint32_t kRisTx = 0x020;
constexpr std::uint32_t kRisTimeout = 0x040;
constexpr std::uint32_t kRisOverrun = 0x400;

constexpr std::uint32_t kCrEnable = 0x0001;
constexpr std::uint32_t kCrTxEnable = 0x0100;
constexpr std::uint32_t kCrRxEnable = 0x0200;
constexpr std::uint32_t kCrRts = 0x0800;
constexpr std::uint32_t kCrRtsEn = 0x4000;

constexpr unsigned short kNothingReceived = 0x1000;
constexpr std::uint8_t kModemClearToSend = 0x02;
constexpr std::uint8_t kModemRequestToSend = 0x20;
constexpr std::uint8_t kEot = 4;
constexpr std::uint8_t kTab = 9;
constexpr std::uint8_t kDc4 = 20;
constexpr std::size_t kLineCut = 256;

/// The children, in the order of the port's child rows.
enum Child : std::size_t
{
    kBusSlave,
    kClockDivider,
    kTimer
};

}  // namespace qd62_uart_detail

#endif
