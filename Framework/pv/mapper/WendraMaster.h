#ifndef FRAMEWORK_PV_MAPPER_WENDRAMASTER_H
#define FRAMEWORK_PV_MAPPER_WENDRAMASTER_H

#include "Framework/pv/masters/RandomContextTransactionGenerator.h"
#include "Framework/pv/masters/TransactionMasterControl.h"
#include "Framework/zg/ports/Bus.h"

#include <cstdint>
#include <string>

namespace zg {
class Component;
class ComponentBase;
class SimulationContext;
}  // namespace zg

namespace pv {

struct RequestHead;

/// A bus port that carries its own bus master: a component that must issue
/// accesses but has no master of its own makes one, connects it like any
/// bus port, and reads and writes through setAccessHint, read and write.
/// Behind the port sit an inner bus master and its random-context
/// generator, optionally with a bus logger between the master and the port.
///
/// Ownership (who deletes whom), which must stay a tree:
/// - the wrapper owns the generator, always;
/// - the inner master and the inner logger belong to the component given to
///   init (adopted with zg::Component::addBusSlave, deleted with it); with no
///   component the wrapper owns them and deletes them itself;
/// - the logger port is the wrapper's;
/// - the snoop owner is never owned: it must outlive the wrapper or the
///   wrapper must be destroyed first.
/// A logger contains a mapper, whose legacy adapter makes a wrapper; that
/// wrapper is always made without a logger and under the mapper component,
/// so nothing a logger contains ever owns that logger (see
/// LegacyMasterAdapter).
///
/// Built empty, initialised once, then used; accesses before init are a
/// programming error. Elaborating thread for init and destruction,
/// simulation thread for accesses.
class wendramaster_t : public Bus
{
public:
    /// What receives the snoops that reach the wrapper from downstream, with
    /// the wrapper's index first. Virtual slot order: destructor,
    /// aceSnoopRequest, debugACESnoopRequest.
    class snoop_owner_t
    {
    public:
        virtual ~snoop_owner_t() = default;
        virtual void aceSnoopRequest(std::uint32_t index, ACE::SnoopRequest* request) = 0;
        virtual void debugACESnoopRequest(std::uint32_t index, ACE::SnoopRequest* request) = 0;
    };

    wendramaster_t();
    ~wendramaster_t() override;

    /// Builds the inner master (and, with `withLogger`, a bus logger made with
    /// `loggerContext`) named `name` "[" `index` "].wendramaster", or the
    /// component's child name for that when `component` is given; connects
    /// them behind this port, binds the snoop behaviours to `owner` when it
    /// is given, obtains the generator and sets the access hint 1,000.
    void init(std::uint32_t index, std::string const& name, zg::Component* component,
              zg::SimulationContext* loggerContext, snoop_owner_t* owner, bool withLogger);
    /// init without a logger.
    void init(std::uint32_t index, std::string const& name, zg::Component* component, snoop_owner_t* owner);

    virtual void setAccessHint(std::uint32_t hint);
    virtual Tx_Result read(TransactionAttributes const& attributes, RequestHead& head, std::uint64_t address,
                           RandomContextAccess& access);
    virtual Tx_Result write(TransactionAttributes const& attributes, RequestHead& head, std::uint64_t address,
                            RandomContextAccess access);

    /// Null before init.
    RandomContextTransactionGenerator* generator() const { return generator_; }
    zg::ComponentBase* innerMaster() const { return master_; }
    /// Null without a logger.
    zg::ComponentBase* innerLogger() const { return logger_; }
    /// True when the wrapper deletes the inner master and logger itself.
    bool ownsInnerComponents() const { return ownsInner_; }
    std::uint32_t index() const { return index_; }

    TransactionMasterControl control;

private:
    void onSnoop(ACE::SnoopRequest* request);
    void onDebugSnoop(ACE::SnoopRequest* request);

    RandomContextTransactionGenerator* generator_ = nullptr;
    std::uint32_t index_ = 0;
    snoop_owner_t* owner_ = nullptr;
    zg::ComponentBase* master_ = nullptr;
    zg::ComponentBase* logger_ = nullptr;
    Bus* loggerPort_ = nullptr;
    bool ownsInner_ = false;
};

}  // namespace pv

#endif
