#ifndef FRAMEWORK_TAVI_INSTANCE_TAVIINSTANCEMEMORY_H
#define FRAMEWORK_TAVI_INSTANCE_TAVIINSTANCEMEMORY_H

#include "Framework/tavi/TaviErrorCode.h"
#include "Framework/tavi/TaviLogger.h"
#include "Framework/tavi/TaviValue.h"
#include "Framework/tavi/instance/TaviDelegate.h"
#include "Framework/tavi/instance/TaviFunctionInfo.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tavi {
namespace q0lyn {

class TaviIncomingRequest;
class TaviInstance;
struct TaviMemorySpaceInfo;

/// What a read delegate delivers: the data words (packed as memory_read
/// describes them) and optional error words. Both are empty on entry.
struct TaviMemoryReadResult
{
    std::vector<uint64_t> data;
    std::vector<uint64_t> error;
};

/// Delegates of the memory add-on; each returns E_ok or the code the client
/// receives unchanged. Arguments after the context:
/// read: space, address, byteWidth, count, attributes, result.
using TaviMemoryReadDelegate =
    TaviDelegate<TaviMemorySpaceInfo const&, uint64_t, uint64_t, uint64_t, TaviValueMap const&, TaviMemoryReadResult&>;
/// write: space, address, byteWidth, count, attributes, first data word (the
/// add-on has checked that the words for byteWidth x count are there), error
/// words (empty on entry).
using TaviMemoryWriteDelegate = TaviDelegate<TaviMemorySpaceInfo const&, uint64_t, uint64_t, uint64_t,
                                             TaviValueMap const&, uint64_t const*, std::vector<uint64_t>&>;
/// sideband: space, address, attributes, requested member names (empty when
/// none were given), output map (empty on entry).
using TaviMemorySidebandDelegate = TaviDelegate<TaviMemorySpaceInfo const&, uint64_t, TaviValueMap const&,
                                                std::vector<std::string> const&, TaviValueMap&>;
/// translate: input space id, address, output space id, translated addresses
/// (empty on entry).
using TaviAddressTranslateDelegate = TaviDelegate<uint64_t, uint64_t, uint64_t, std::vector<uint64_t>&>;

/// One memory space of an instance. The add-on sets spaceId and the
/// delegates when the space is added; the owner fills the rest.
struct TaviMemorySpaceInfo
{
    uint64_t spaceId = 0;
    std::string name;
    std::string description;
    uint64_t minAddr = 0;           ///< lowest valid address, inclusive
    uint64_t maxAddr = ~0ull;       ///< highest valid address, inclusive
    uint64_t canonicalMsn = ~0ull;  ///< all ones for none
    std::string endianness;         ///< "little", "big", "variable", "none" or empty
    /// Transaction attributes the space accepts, each with its declared type.
    std::map<std::string, TaviArgumentInfo> attrib;
    TaviValueMap attribDefaults;
    /// Bit mask of the access widths, in the owner's encoding; all ones for not given.
    uint64_t supportedByteWidths = ~0ull;
    TaviMemoryReadDelegate readDelegate;
    TaviMemoryWriteDelegate writeDelegate;
    TaviMemorySidebandDelegate sidebandDelegate;
};

/// One translation that memory_translateAddress supports.
struct TaviAddressTranslationInfo
{
    uint64_t inSpaceId = 0;
    uint64_t outSpaceId = 0;
    std::string description;
    TaviAddressTranslateDelegate translateDelegate;
};

/// The memory add-on of an instance: lists its memory spaces and forwards
/// validated memory_ calls to the delegates of each space. It touches no
/// memory itself.
///
/// Set-up (adding spaces, translations, delegates) happens before clients
/// use the instance, on the owner's thread. The handlers run on the thread
/// that delivers the instance's requests and change no state of the add-on;
/// delegates must be safe to call there.
class TaviInstanceMemory
{
public:
    using ReadDelegate = TaviMemoryReadDelegate;
    using WriteDelegate = TaviMemoryWriteDelegate;
    using SidebandDelegate = TaviMemorySidebandDelegate;
    using TranslateDelegate = TaviAddressTranslateDelegate;

    /// Attaches when `instance` is not null.
    explicit TaviInstanceMemory(TaviInstance* instance);
    TaviInstanceMemory(TaviInstanceMemory const&) = delete;
    TaviInstanceMemory& operator=(TaviInstanceMemory const&) = delete;
    ~TaviInstanceMemory();

    /// Registers the six memory_ functions on `instance` and names the logger
    /// after it. A function name already registered there raises
    /// TaviInternalError from the registration.
    void attach(TaviInstance* instance);
    TaviInstance* getInstance() const { return instance_; }
    TaviLogger& getLogger() { return *logger_; }

    /// Spaces added afterwards take the new default; earlier ones keep theirs.
    void setDefaultReadDelegate(ReadDelegate const& delegate) { defaultRead_ = delegate; }
    void setDefaultWriteDelegate(WriteDelegate const& delegate) { defaultWrite_ = delegate; }
    void setDefaultSidebandDelegate(SidebandDelegate const& delegate) { defaultSideband_ = delegate; }
    ReadDelegate const& getDefaultReadDelegate() const { return defaultRead_; }
    WriteDelegate const& getDefaultWriteDelegate() const { return defaultWrite_; }
    SidebandDelegate const& getDefaultSidebandDelegate() const { return defaultSideband_; }

    /// Appends a space whose id is its position, with the current default
    /// delegates, for the caller to fill. Spaces are never removed, and the
    /// reference stays valid as long as the add-on.
    TaviMemorySpaceInfo& addMemorySpace(std::string const& name);
    size_t getSpaceCount() const { return spaces_.size(); }
    TaviMemorySpaceInfo& getSpace(size_t spaceId) { return spaces_.at(spaceId); }

    /// The translations, searched in order; the owner fills the list directly.
    std::vector<TaviAddressTranslationInfo>& getTranslations() { return translations_; }

    /// Most data words one access may transfer: 256 MiB, what one frame of
    /// the TCP transport carries by default. The count comes from the client,
    /// and a delegate sizes its buffer from it.
    static constexpr uint64_t kMaxTransferWords = (uint64_t{256} << 20) / 8;
    /// The words that `count` elements of `byteWidth` bytes take:
    /// floor((byteWidth x count + 7) / 8). False for a width of 0, when
    /// byteWidth x count does not fit in 64 bits, or when the words exceed
    /// kMaxTransferWords. Delegates that are also called directly apply it
    /// before they size anything.
    static bool transferWords(uint64_t byteWidth, uint64_t count, uint64_t& words);

private:
    void handleGetMemorySpaces(TaviIncomingRequest& request);
    void handleRead(TaviIncomingRequest& request);
    void handleWrite(TaviIncomingRequest& request);
    void handleTranslateAddress(TaviIncomingRequest& request);
    void handleGetUsefulAddressTranslations(TaviIncomingRequest& request);
    void handleGetSidebandInfo(TaviIncomingRequest& request);

    /// Builds the error response (no error data) and sends it.
    void answerError(TaviIncomingRequest& request, TaviErrorCode code, char const* message);
    void send(TaviIncomingRequest& request);

    TaviInstance* instance_ = nullptr;
    std::deque<TaviMemorySpaceInfo> spaces_;
    std::vector<TaviAddressTranslationInfo> translations_;
    ReadDelegate defaultRead_;
    WriteDelegate defaultWrite_;
    SidebandDelegate defaultSideband_;
    /// Replaced on attach: a logger's name is fixed when it is made.
    std::unique_ptr<TaviLogger> logger_;
};

}  // namespace q0lyn
}  // namespace tavi

#endif
