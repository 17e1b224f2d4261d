#ifndef FRAMEWORK_COMPONENTS_RUNTIME_TQCOMPONENTFACTORY_H
#define FRAMEWORK_COMPONENTS_RUNTIME_TQCOMPONENTFACTORY_H

#include "Framework/components/runtime/ComponentFactory.h"

#include <cstdint>

namespace zg {

/// The factory base of hand-written components: reference counted (one
/// reference at creation; the dereference that releases the last deletes the
/// factory) over BasicComponentFactory's list of target-info entries. A
/// factory enters its type's entry (from its BasicTargetInfo) in its
/// constructor and makes its components in instantiate. Elaborating thread.
class TQComponentFactory : public BasicComponentFactory
{
public:
    void dereference() override;
    void reference() { ++references_; }
    /// The type of component the factory makes: the target name of its first
    /// entry ("" without one).
    virtual char const* getComponentTypeName();

protected:
    TQComponentFactory() = default;
    ~TQComponentFactory() override;

private:
    std::uint32_t references_ = 1;
};

}  // namespace zg

#endif
