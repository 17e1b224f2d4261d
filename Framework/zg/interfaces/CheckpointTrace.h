#ifndef FRAMEWORK_ZG_INTERFACES_CHECKPOINTTRACE_H
#define FRAMEWORK_ZG_INTERFACES_CHECKPOINTTRACE_H

#include "Framework/zg/interfaces/Plexon.h"

#include <memory>

namespace cp {

/// The progress events of one checkpoint object: the trace sources
/// CHECKPOINT_SAVE_START, CHECKPOINT_SAVE_END, CHECKPOINT_RESTORE_START,
/// CHECKPOINT_RESTORE_END and CHECKPOINT_MESSAGE (names, descriptions and the
/// message field are in the framework's message table).
///
/// The trace library implements it; this layer only calls it. Each call emits
/// the event when its source is active and does nothing otherwise.
class CheckpointTrace
{
public:
    virtual ~CheckpointTrace();
    virtual void saveStart() = 0;
    virtual void saveEnd() = 0;
    virtual void restoreStart() = 0;
    virtual void restoreEnd() = 0;
    /// `text` is only valid during the call.
    virtual void message(char const* text) = 0;
};

/// Makes the trace sources of a new checkpoint object. `checkpoint` answers
/// interface queries for its component (for "zg.ComponentTrace", with which
/// the sources are registered); the checkpoint owns the result.
using CheckpointTraceFactory = std::unique_ptr<CheckpointTrace> (*)(vexal::Plexon* checkpoint);

/// Installs the factory used by checkpoint objects built from now on; null
/// leaves them without trace sources (the default). Set while the library
/// starts, before any checkpoint object exists.
void setCheckpointTraceFactory(CheckpointTraceFactory factory);
CheckpointTraceFactory checkpointTraceFactory();

}  // namespace cp

#endif
