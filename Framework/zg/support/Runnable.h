#ifndef FRAMEWORK_ZG_SUPPORT_RUNNABLE_H
#define FRAMEWORK_ZG_SUPPORT_RUNNABLE_H

namespace zg {

/// A request packed with its arguments, handed from another thread to the
/// simulation thread and run there once. The object keeps its own result; the
/// one who made it owns it and reads the result after run returned.
class Runnable
{
public:
    virtual ~Runnable();
    /// Runs the request; called on the simulation thread.
    virtual void run() = 0;
};

}  // namespace zg

#endif
