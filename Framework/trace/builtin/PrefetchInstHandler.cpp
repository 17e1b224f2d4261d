/*
 * Keeps instruction lines cached ahead of the fetch stream. Each onFetch first walks from the
 * address the previous call expected next up to the one now fetched, then stores a new expectation
 * and prefetches from it if its line is absent. Both steps use run for a batch of lines and
 * nextLine to advance.
 */
#include "Framework/trace/builtin/PrefetchInstHandler.h"

namespace {

struct IsetRule
{
    uint64_t mask;
    uint32_t size;
};

// Code 1 turns address 0x1003 into 0x1002 with a step of 2; an unlisted code clears the low 32
// bits and steps by 0.
IsetRule isetRule(uint32_t code)
{
    switch (code) {
    case 0:
    case 4:
        return {~uint64_t{3}, 4};
    case 1:
    case 3:
    case 5:
        return {~uint64_t{1}, 2};
    case 2:
        return {~uint64_t{0}, 1};
    default:
        return {0xFFFFFFFF00000000ull, 0};
    }
}

}  // namespace

InstPrefetchHandler::InstPrefetchHandler(InstPrefetchHostInterface* host, uint32_t lineCount, uint32_t tag,
                                         uint32_t lineSize)
    : host_(host), lineCount_(lineCount), tag_(tag), lineSize_(lineSize)
{
}

void InstPrefetchHandler::release()
{
    delete this;
}

bool InstPrefetchHandler::nextLine(uint64_t& address) const
{
    // Tested before the addition, so the sum cannot wrap; the false result also ends the loop in
    // onFetch when the line size is 0.
    if (lineSize_ == 0 || address > UINT64_MAX - lineSize_)
        return false;
    address += lineSize_;
    return true;
}

// Requests start without asking the host, so callers test it first. With 64-byte lines, a count of
// 2 and start 0x1000, it examines 0x1040 and 0x1080 and sets next to 0x10C0.
bool InstPrefetchHandler::run(uint64_t start, uint64_t& next)
{
    host_->prefetch(start, tag_);
    uint64_t line = start;
    for (uint32_t i = 0; i < lineCount_; ++i) {
        if (!nextLine(line))
            return false;
        if (!host_->isPresent(line, tag_))
            host_->prefetch(line, tag_);
    }
    next = line;
    return nextLine(next);
}

void InstPrefetchHandler::onFetch(uint64_t address, uint32_t isetCode, uint64_t target, uint32_t targetIsetCode,
                                  bool taken, bool second, uint32_t value)
{
    IsetRule const rule = isetRule(isetCode);
    uint64_t const current = address & rule.mask;
    uint64_t const branchTarget = target & isetRule(targetIsetCode).mask;

    // Both are 0 until the first fetch, which has no expectation to catch up from.
    if (previous_ != 0 || next_ != 0) {
        uint64_t line = next_;
        while (line <= current) {
            if (!host_->isPresent(line, tag_) && !run(line, line))
                break;
            if (!nextLine(line))
                break;
        }
    }

    previous_ = current;
    previousCode_ = isetCode;
    next_ = branchTarget;
    nextCode_ = targetIsetCode;
    taken_ = taken;
    second_ = second;
    value_ = value;

    // Without a taken branch the fall-through address replaces the target.
    if (!taken)
        next_ = current + rule.size;
    if (!host_->isPresent(next_, tag_)) {
        uint64_t ignored = 0;
        run(next_, ignored);
    }
}
