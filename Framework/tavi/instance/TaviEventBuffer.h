#ifndef FRAMEWORK_TAVI_INSTANCE_TAVIEVENTBUFFER_H
#define FRAMEWORK_TAVI_INSTANCE_TAVIEVENTBUFFER_H

#include "Framework/tavi/TaviOutgoingRequest.h"
#include "Framework/tavi/TaviU64JsonWriter.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tavi {
namespace q0lyn {

class TaviInstanceEvent;
class TaviRegistration;

/// The events of several streams, collected as U64JSON words inside the
/// instance that owns the buffer and handed to the client in one message.
///
/// Layout: the word storage starts with a header space of headerWords words
/// and holds the stored events after it, each an object {"fields" (when the
/// event had fields), "time", "esInfoId"}. Either message prefix (the
/// client callback or the answer of a synchronous step), copied into the
/// header space right-aligned and patched, turns the words from its first
/// one to the end into one complete message without moving the events. The
/// callback prefix is always the longer one, so the callback message starts
/// at word 0 of the storage, which is the request words of an outgoing
/// request that the owning instance sends.
///
/// Owned by the buffer table of its event add-on; used on the thread that
/// handles the add-on's requests; no lock.
class TaviEventBuffer
{
public:
    enum class Mode : uint8_t
    {
        Send,
        Overwrite,
        Drop
    };

    /// A stream created for the buffer: its id on instance instId. Its index
    /// in `streams` is its esInfoId.
    struct StreamRef
    {
        uint64_t esId;
        uint64_t instId;
    };

    /// `mode` must be "send", "overwrite" or "drop" (checked by the caller).
    TaviEventBuffer(std::string const& mode, uint64_t sizeWords, std::string const& callbackFunc,
                    uint64_t callbackInstId, bool synchronous, uint64_t bufferId, TaviInstanceEvent* owningAddOn);
    TaviEventBuffer(TaviEventBuffer const&) = delete;
    TaviEventBuffer& operator=(TaviEventBuffer const&) = delete;
    /// Destroys the streams still listed (eventStream_destroy on their
    /// instances, answers not examined, failures ignored).
    ~TaviEventBuffer();

    /// Stores one event as the buffer's mode says; `fields` is the first word
    /// of a complete value or null. May send the buffer (mode "send").
    void appendEvent(uint64_t esInfoId, uint64_t time, uint64_t const* fields);
    /// Removes the oldest events until removing one more would leave at most
    /// `limit` words. An event whose size runs past the stored words raises
    /// TaviErrorU64JsonEncodingError "Out of data.".
    void dropOldestEvents(uint64_t limit);

    /// The callback message over the stored events, request id left 0, in
    /// the buffer's own request (a request when syncEbc, else a notification).
    TaviOutgoingRequest& prepareCallback(bool flush);
    /// The answer of the synchronous step request `requestId` over the stored
    /// events; its first word. The buffer is not emptied.
    uint64_t const* prepareStepResponse(uint64_t requestId);
    /// Back to the header space only, eventCount 0.
    void clear();

    /// Events that arrive while the buffer's content is being sent (from a
    /// callback that the send runs) are kept aside and stored after it.
    void beginSending() { sending_ = true; }
    void endSending();
    bool isSending() const { return sending_; }

    uint64_t getContentWords() const { return storage().size() - headerWords; }
    uint64_t const* getContent() const { return storage().data() + headerWords; }

    std::string mode;
    Mode modeKind;
    uint64_t bufferSizeWords;
    std::string ebcFunc;
    uint64_t ebcInstId;
    bool syncEbc;
    uint64_t evBufId;
    std::vector<StreamRef> streams;
    uint64_t eventCount = 0;
    uint64_t headerWords = 0;
    TaviInstanceEvent* owner;
    /// The registration of ebcInstId when the buffer was made (null: not
    /// bound to one); once it has ended the content is dropped, not sent.
    std::shared_ptr<TaviRegistration const> callbackRegistration;
    /// Destroyed while it was sending: deleted when the send returns.
    bool deletePending = false;

private:
    /// A message prefix and where its length fields lie, relative to its start.
    struct Prefix
    {
        std::vector<uint64_t> words;
        size_t containerHeader = 0;  ///< params object or result object
        size_t arrayHeader = 0;      ///< the "events" array; its count follows
        size_t reason = 0;           ///< callback only: the "reason" word
    };

    TaviU64JsonWriter& storage() { return message_.getRequestWords(); }
    TaviU64JsonWriter const& storage() const { return message_.getRequestWords(); }
    /// Copies `prefix` right-aligned into the header space and patches it;
    /// returns the index of its first word.
    size_t placePrefix(Prefix const& prefix);
    void appendTo(TaviU64JsonWriter& words, uint64_t esInfoId, uint64_t time, uint64_t const* fields);

    TaviOutgoingRequest message_;
    Prefix callbackPrefix_;
    Prefix stepPrefix_;
    uint64_t sendReason_;
    uint64_t flushReason_;
    bool sending_ = false;
    TaviU64JsonWriter deferred_;
    uint64_t deferredCount_ = 0;
};

}  // namespace q0lyn
}  // namespace tavi

#endif
