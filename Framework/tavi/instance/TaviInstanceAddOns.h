#ifndef FRAMEWORK_TAVI_INSTANCE_TAVIINSTANCEADDONS_H
#define FRAMEWORK_TAVI_INSTANCE_TAVIINSTANCEADDONS_H

#include "Framework/tavi/instance/TaviInstanceResource.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tavi {
namespace q0lyn {

class TaviInstance;
class TaviInstanceAddOns;
class TaviInstanceCheckpoint;
class TaviInstanceEvent;
class TaviInstanceMemory;

/// A register just published through the add-on set. The record stays owned
/// by the resource add-on (and keeps its address as long as that add-on
/// lives); the handle only lets the publisher adjust fields afterwards, such
/// as rwMode.
struct TaviResourceHandle
{
    TaviResourceEntry* info;
    TaviInstanceResource* resourceAddOn;
    TaviInstanceAddOns* addOns;

    TaviResourceEntry* operator->() const { return info; }
};

/// The add-ons of one instance, one of each kind, created on first use and
/// owned here; the instance creates the set on first use and destroys it
/// with itself. The event add-on exists from construction on. The set also
/// publishes parameters and registers through the resource add-on with the
/// default access delegates.
///
/// No lock: add-ons are created and resources published while the owner
/// sets the instance up, before clients call it.
class TaviInstanceAddOns
{
public:
    /// Creates the event add-on for `instance` and hands it to the instance.
    explicit TaviInstanceAddOns(TaviInstance* instance);
    TaviInstanceAddOns(TaviInstanceAddOns const&) = delete;
    TaviInstanceAddOns& operator=(TaviInstanceAddOns const&) = delete;
    /// Destroys the add-ons in the reverse order of their kinds: checkpoint,
    /// memory, event, resource.
    ~TaviInstanceAddOns();

    TaviInstance* getInstance() const { return instance_; }

    /// New add-ons attached to the set's instance, owned by the caller. The
    /// getters below store them; a second checkpoint add-on for one instance
    /// fails when it registers its functions.
    TaviInstanceEvent* createEventAddOn();
    TaviInstanceMemory* createMemoryAddOn();
    TaviInstanceCheckpoint* createCheckpointAddOn();
    TaviInstanceResource* createResourceAddOn();

    /// The add-on of each kind, created on first use.
    TaviInstanceEvent* getEventAddOn();
    TaviInstanceMemory* getMemoryAddOn();
    TaviInstanceCheckpoint* getCheckpointAddOn();
    TaviInstanceResource* getResourceAddOn();

    /// Opens (or reopens) a resource group of the resource add-on; resources
    /// may be added only after the first group was begun.
    void beginResourceGroup(std::string const& name, std::string const& description, uint64_t firstSubRscId = ~0ull,
                            std::string const& cname = std::string());
    /// A numeric parameter of `bitWidth` bits with the default delegates.
    TaviResourceEntry& addParameter(std::string const& name, uint64_t bitWidth, std::string const& description);
    /// A "string" parameter with the default delegates; the bit width stays
    /// as the resource add-on gives it.
    TaviResourceEntry& addStringParameter(std::string const& name, std::string const& description);
    /// A numeric register with the default delegates. An addressOffset or
    /// canonicalRn of all ones is not stored (its present flag stays clear).
    TaviResourceHandle addRegister(std::string const& name, uint64_t bitWidth, std::string const& description,
                                   uint64_t addressOffset = ~0ull, uint64_t canonicalRn = ~0ull);
    TaviResourceHandle addStringRegister(std::string const& name, std::string const& description);
    /// Records `rscId` in the breakpoint register lists that are set and
    /// returns "r", "w", "rw" or "" accordingly.
    std::string makeBreakpointSupport(uint64_t rscId);

    /// Copied into every parameter and register published afterwards.
    TaviResourceReadDelegate defaultRead;
    TaviResourceWriteDelegate defaultWrite;
    /// Registers of a breakpoint facility, not owned; null when there is none.
    std::vector<uint64_t>* readBreakpointRegisters = nullptr;
    std::vector<uint64_t>* writeBreakpointRegisters = nullptr;

private:
    TaviResourceEntry& addResource(std::string const& type, std::string const& name, std::string const& description);
    TaviResourceHandle addRegisterResource(std::string const& type, std::string const& name,
                                           std::string const& description);

    TaviInstance* instance_;
    // One slot per kind, destroyed in reverse order.
    std::unique_ptr<TaviInstanceResource> resource_;
    std::unique_ptr<TaviInstanceEvent> event_;
    std::unique_ptr<TaviInstanceMemory> memory_;
    std::unique_ptr<TaviInstanceCheckpoint> checkpoint_;
};

}  // namespace q0lyn
}  // namespace tavi

#endif
