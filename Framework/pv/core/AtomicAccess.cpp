#include "Framework/pv/core/AtomicAccess.h"

#include <cstring>

namespace pv {

namespace {

template <class T>
T loadBytes(void const* bytes, unsigned width, bool bigEndianOrder)
{
    auto const* p = static_cast<std::uint8_t const*>(bytes);
    std::uint64_t value = 0;
    for (unsigned i = 0; i < width; ++i) {
        unsigned const index = bigEndianOrder ? i : width - 1 - i;
        value = (value << 8) | p[index];
    }
    return static_cast<T>(value);
}

void storeBytes(void* bytes, std::uint64_t value, unsigned width, bool bigEndianOrder)
{
    auto* p = static_cast<std::uint8_t*>(bytes);
    for (unsigned i = 0; i < width; ++i) {
        unsigned const index = bigEndianOrder ? width - 1 - i : i;
        p[index] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

std::uint64_t loadUnsigned(void const* bytes, unsigned width, bool bigEndianOrder)
{
    return loadBytes<std::uint64_t>(bytes, width, bigEndianOrder);
}

std::int64_t loadSigned(void const* bytes, unsigned width, bool bigEndianOrder)
{
    std::uint64_t const raw = loadUnsigned(bytes, width, bigEndianOrder);
    unsigned const shift = 64 - 8 * width;
    return static_cast<std::int64_t>(raw << shift) >> shift;
}

bool validWidth(std::uint32_t op, unsigned width)
{
    if (width == 1 || width == 2 || width == 4 || width == 8)
        return op <= far_atomic::CompareAndSwap || op == far_atomic::NoOperation;
    if (width == 16)
        return op == far_atomic::Clear || op == far_atomic::Set || op == far_atomic::Swap ||
               op == far_atomic::CompareAndSwap;
    return false;
}

}  // namespace

std::uint16_t AtomicAccess::load16(void const* bytes, bool bigEndianOrder)
{
    return loadBytes<std::uint16_t>(bytes, 2, bigEndianOrder);
}
std::int16_t AtomicAccess::loadSigned16(void const* bytes, bool bigEndianOrder)
{
    return static_cast<std::int16_t>(loadSigned(bytes, 2, bigEndianOrder));
}
std::uint32_t AtomicAccess::load32(void const* bytes, bool bigEndianOrder)
{
    return loadBytes<std::uint32_t>(bytes, 4, bigEndianOrder);
}
std::int32_t AtomicAccess::loadSigned32(void const* bytes, bool bigEndianOrder)
{
    return static_cast<std::int32_t>(loadSigned(bytes, 4, bigEndianOrder));
}
std::uint64_t AtomicAccess::load64(void const* bytes, bool bigEndianOrder)
{
    return loadBytes<std::uint64_t>(bytes, 8, bigEndianOrder);
}
std::int64_t AtomicAccess::loadSigned64(void const* bytes, bool bigEndianOrder)
{
    return loadSigned(bytes, 8, bigEndianOrder);
}
void AtomicAccess::store16(void* bytes, std::uint16_t value, bool bigEndianOrder)
{
    storeBytes(bytes, value, 2, bigEndianOrder);
}
void AtomicAccess::store32(void* bytes, std::uint32_t value, bool bigEndianOrder)
{
    storeBytes(bytes, value, 4, bigEndianOrder);
}
void AtomicAccess::store64(void* bytes, std::uint64_t value, bool bigEndianOrder)
{
    storeBytes(bytes, value, 8, bigEndianOrder);
}

void AtomicAccess::init(std::uint32_t op, bool bigEndianFlag, bool returnOld, std::uint8_t const* operandBytes,
                        std::uint32_t operandLength)
{
    length = static_cast<std::uint8_t>(operandLength);
    operation = static_cast<std::uint8_t>(op);
    status = NotPerformed;
    handled = 0;
    oldValueValid = 0;
    returnOldValue = (returnOld || (op >= 8 && op <= 15)) ? 1 : 0;
    bigEndian = (bigEndianFlag && op < 8 && ((0xF1u >> op) & 1) != 0) ? 1 : 0;
    if (operandLength <= 16 && operandBytes != nullptr) {
        std::size_t const count = op == far_atomic::CompareAndSwap ? 2 * operandLength : operandLength;
        std::memcpy(operands, operandBytes, count);
    }
}

void AtomicAccess::perform(std::uint8_t* memory)
{
    unsigned const width = length;
    if (returnOldValue && width <= sizeof oldValue) {
        std::memcpy(oldValue, memory, width);
        oldValueValid = 1;
    }
    if (!validWidth(operation, width)) {
        status = NotSupported;
        return;
    }
    status = Performed;
    bool const be = bigEndian != 0;
    switch (operation) {
    case far_atomic::NoOperation:
        return;
    case far_atomic::Swap:
        std::memcpy(memory, operands, width);
        return;
    case far_atomic::CompareAndSwap:
        if (std::memcmp(memory, operands, width) == 0)
            std::memcpy(memory, operands + width, width);
        return;
    default:
        break;
    }
    if (width == 16) {
        // Clear and Set on two 64-bit halves, least significant byte first.
        for (std::size_t half = 0; half < 2; ++half) {
            std::uint64_t const m = loadUnsigned(memory + 8 * half, 8, false);
            std::uint64_t const o = loadUnsigned(operands + 8 * half, 8, false);
            std::uint64_t const r = operation == far_atomic::Clear ? (m & ~o) : (m | o);
            storeBytes(memory + 8 * half, r, 8, false);
        }
        return;
    }
    // Bitwise operations do not depend on the byte order; init cleared it.
    std::uint64_t const m = loadUnsigned(memory, width, be);
    std::uint64_t const o = loadUnsigned(operands, width, be);
    std::int64_t const sm = loadSigned(memory, width, be);
    std::int64_t const so = loadSigned(operands, width, be);
    std::uint64_t r = m;
    switch (operation) {
    case far_atomic::Add:
        r = m + o;
        break;
    case far_atomic::Clear:
        r = m & ~o;
        break;
    case far_atomic::ExclusiveOr:
        r = m ^ o;
        break;
    case far_atomic::Set:
        r = m | o;
        break;
    case far_atomic::SignedMax:
        r = sm >= so ? m : o;
        break;
    case far_atomic::SignedMin:
        r = sm <= so ? m : o;
        break;
    case far_atomic::UnsignedMax:
        r = m >= o ? m : o;
        break;
    case far_atomic::UnsignedMin:
        r = m <= o ? m : o;
        break;
    default:
        break;
    }
    storeBytes(memory, r, width, be);
}

void AtomicAccess::complete(std::uint8_t const* memory)
{
    if (returnOldValue) {
        unsigned const width = length;
        if (width == 1 || width == 2 || width == 4 || width == 8 || width == 16)
            std::memcpy(oldValue, memory, width);
        oldValueValid = 1;
    }
    status = Performed;
}

void Access64::perform(std::uint8_t* memory)
{
    switch (operation) {
    case 0:
    case 1:
        std::memcpy(memory, data, sizeof data);
        status = 1;
        return;
    case 2:
        std::memcpy(data, memory, sizeof data);
        status = 1;
        return;
    default:
        status = 2;
        return;
    }
}

}  // namespace pv
