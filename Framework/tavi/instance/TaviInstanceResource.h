#ifndef FRAMEWORK_TAVI_INSTANCE_TAVIINSTANCERESOURCE_H
#define FRAMEWORK_TAVI_INSTANCE_TAVIINSTANCERESOURCE_H

#include "Framework/tavi/TaviErrorCode.h"
#include "Framework/tavi/TaviLogger.h"
#include "Framework/tavi/TaviProtocolRecords.h"
#include "Framework/tavi/TaviResourceInfo.h"
#include "Framework/tavi/instance/TaviDelegate.h"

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
struct TaviResourceEntry;

/// The value a write delegate stores. data points to the ceil(bitWidth / 64)
/// words of the resource (null for "string" and "noValue" resources and for a
/// width of 0); text to the new text of a "string" resource (null otherwise).
/// Both point into the request and are valid only during the call.
struct TaviResourceWriteValue
{
    uint64_t const* data = nullptr;
    std::string const* text = nullptr;
};

/// Delegates of one resource; each returns E_ok or the code that the client
/// receives in the result's "error" list. The read delegates of one
/// resource_read fill one TaviResourceReadResult, resource after resource. A
/// delegate appends its value: ceil(bitWidth / 64) words to data, least
/// significant word first, or for a "string" resource one text to strings; it
/// may append as many words to undefinedBits, the bits of its value that are
/// undefined. The add-on corrects the sizes after each call.
using TaviResourceReadDelegate = TaviDelegate<TaviResourceEntry const&, TaviResourceReadResult&>;
using TaviResourceWriteDelegate = TaviDelegate<TaviResourceEntry const&, TaviResourceWriteValue const&>;

/// A resource of the add-on: its description and the delegates that read and
/// write its value (unset, answering E_not_implemented, until the owner sets
/// them).
struct TaviResourceEntry : TaviResourceInfo
{
    TaviResourceReadDelegate readDelegate;
    TaviResourceWriteDelegate writeDelegate;
};

/// The resource add-on of an instance: one flat list of resources (a
/// resource's id is its position), organised in named groups, listed, read
/// and written through the resource_ functions. resource_getList leaves out
/// resources marked hidden; they can still be read and written by id.
///
/// Set-up (groups, resources, delegates) happens before clients use the
/// instance, on the owner's thread. The handlers run on the thread that
/// delivers the instance's requests and change no state of the add-on;
/// delegates must be safe to call there.
class TaviInstanceResource
{
public:
    using ReadDelegate = TaviResourceReadDelegate;
    using WriteDelegate = TaviResourceWriteDelegate;

    /// Attaches when `instance` is not null.
    explicit TaviInstanceResource(TaviInstance* instance);
    TaviInstanceResource(TaviInstanceResource const&) = delete;
    TaviInstanceResource& operator=(TaviInstanceResource const&) = delete;
    ~TaviInstanceResource();

    /// Registers the five resource_ functions on `instance` and names the
    /// logger after it. A function name already registered there raises
    /// TaviInternalError from the registration.
    void attach(TaviInstance* instance);
    TaviInstance* getInstance() const { return instance_; }
    TaviLogger& getLogger() { return *logger_; }

    /// Makes the group `name` current, appending it when it is new (with
    /// `cname`, or when that is empty the name as an identifier); an existing
    /// group keeps its description and cname. Resources added next get the
    /// sub-resource ids subRscIdStart, subRscIdStart + 1, ... (all ones: none).
    void beginResourceGroup(std::string const& name, std::string const& description, uint64_t subRscIdStart = ~0ull,
                            std::string const& cname = std::string());
    /// Appends a resource to the current group and returns it for the caller
    /// to complete (bitWidth, enums, parts, delegates). The reference stays
    /// valid as long as the add-on. Without a current group the resource is
    /// appended to no group and TaviInternalError is raised.
    TaviResourceEntry& addResource(std::string const& type, std::string const& name, std::string const& description);

    size_t getResourceCount() const { return resources_.size(); }
    TaviResourceEntry& getResource(size_t rscId) { return resources_.at(rscId); }
    std::vector<TaviResourceGroupInfo> const& getGroups() const { return groups_; }

private:
    void handleGetList(TaviIncomingRequest& request);
    void handleGetListOfResourceGroups(TaviIncomingRequest& request);
    void handleGetResourceInfo(TaviIncomingRequest& request);
    void handleRead(TaviIncomingRequest& request);
    void handleWrite(TaviIncomingRequest& request);

    /// Builds the error response (no error data) and sends it.
    void answerError(TaviIncomingRequest& request, TaviErrorCode code, char const* message);
    void send(TaviIncomingRequest& request);
    /// The index of group `name`, or groups_.size() when there is none.
    size_t findGroup(std::string const& name) const;

    static constexpr size_t kNoGroup = ~size_t(0);

    TaviInstance* instance_ = nullptr;
    /// Replaced on attach: a logger's name is fixed when it is made.
    std::unique_ptr<TaviLogger> logger_;
    std::deque<TaviResourceEntry> resources_;
    std::vector<TaviResourceGroupInfo> groups_;
    std::map<std::string, size_t> groupIndex_;
    size_t currentGroup_ = kNoGroup;
    uint64_t nextSubRscId_ = ~0ull;
};

}  // namespace q0lyn
}  // namespace tavi

#endif
