#ifndef DEBUG_VOKA_SERVER_VOKASERVERCALL_H
#define DEBUG_VOKA_SERVER_VOKASERVERCALL_H

// The request in progress of a per-target server, shared by the sources of
// its call table.

#include "debug/voka_server/FrameAssembler.h"
#include "debug/voka_server/VOKAMarshaller.h"
#include "debug/voka_server/VOKAServer.h"

#include <algorithm>

namespace vexal {

/// Records are read and written at the call's version; the marshaller's own
/// version is never used here, so one instance serves every server.
inline VOKAMarshaller const& callRecords()
{
    static VOKAMarshaller const marshaller;
    return marshaller;
}

struct VOKAServer::Call
{
    WireReader in;
    WireWriter out;
    IChannel* channel;
    uint32_t number;
    /// The version the request is read and answered at.
    uint32_t version;
    /// Reply bytes before the call's own fields (prefix, kind, number).
    size_t header;
    /// Cleared by calls that send no reply.
    bool reply = true;
    /// Set by TROX_XFACE_RELEASE: the entry's releaseLegacy after the reply.
    bool releaseLegacy = false;

    /// Replaces the call's reply fields by one return code.
    void only(uint32_t rc)
    {
        out.bytes().resize(header);
        out.u32(rc);
    }
    /// Whether reply fields of fieldBytes bytes fit, behind the header, the
    /// one frame that the reply goes out in. A call whose reply could not fit
    /// is refused before its work is done, since the transport would close
    /// the channel instead of sending the reply.
    bool fits(uint64_t fieldBytes) const { return header + fieldBytes <= FrameAssembler::kMaxFrameLength; }
    /// A desired record count as the server prepares it.
    static uint32_t bounded(uint32_t desired) { return std::min(desired, kMaxListRecords); }
    /// An actual count reported by an operation, at most what was prepared.
    static uint32_t clamp(uint32_t actual, uint32_t prepared) { return std::min(actual, prepared); }
};

}  // namespace vexal

#endif
