#ifndef FRAMEWORK_ZG_OBJECTS_INVOKEBASE_H
#define FRAMEWORK_ZG_OBJECTS_INVOKEBASE_H

namespace zg {

class Connectable;

/// Connection bookkeeping that ports and connectors share: which connectable
/// the record belongs to. It has no virtual operations, so it adds no table.
/// The system installs no connection observer, so none is kept here.
class InvokeBase
{
public:
    explicit InvokeBase(Connectable* owner) : owner_(owner) {}

    Connectable* getOwner() const { return owner_; }

private:
    Connectable* owner_;
};

}  // namespace zg

#endif
