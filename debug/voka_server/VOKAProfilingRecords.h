#ifndef DEBUG_VOKA_SERVER_VOKAPROFILINGRECORDS_H
#define DEBUG_VOKA_SERVER_VOKAPROFILINGRECORDS_H

#include "Framework/zg/interfaces/VOKATypes.h"

#include <cstdint>

// The entries of the optional profiling interface as they cross the wire.
// Their meaning beyond the layout belongs to whoever implements the
// interface; the names say what the values are commonly used for.

namespace vexal {

struct VOKAProfileSetupEntry_t
{
    uint32_t resource;
    uint32_t mode;
    uint32_t flags;
    uint64_t start;
    uint64_t end;
};

/// kind 0: location holds an address; kind 1: value holds a number; other
/// kinds carry nothing more.
struct VOKAProfileTraceEntry_t
{
    uint32_t kind;
    VOKALocation_t location;
    uint32_t value;
};

struct VOKAProfileRegAccessEntry_t
{
    uint32_t regNumber;
    uint64_t reads;
    uint64_t writes;
};

struct VOKAProfileMemAccessEntry_t
{
    uint64_t address;
    uint64_t reads;
    uint64_t writes;
};

struct VOKAProfileInstructionEntry_t
{
    uint32_t value;
    char mnemonic[VOKA_TEXT_SIZE];
    char description[VOKA_TEXT_SIZE];
    uint64_t count;
};

}  // namespace vexal

#endif
