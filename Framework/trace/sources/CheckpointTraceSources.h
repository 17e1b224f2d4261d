#ifndef FRAMEWORK_TRACE_SOURCES_CHECKPOINTTRACESOURCES_H
#define FRAMEWORK_TRACE_SOURCES_CHECKPOINTTRACESOURCES_H

#include "Framework/zg/interfaces/CheckpointTrace.h"

#include <memory>

namespace zg {

/// The five progress sources of one checkpoint object: CHECKPOINT_SAVE_START,
/// CHECKPOINT_SAVE_END, CHECKPOINT_RESTORE_START, CHECKPOINT_RESTORE_END and
/// CHECKPOINT_MESSAGE (one text field "message", up to 1,023 characters).
/// They are listed, in that order, with the component trace that `checkpoint`
/// answers for "zg.ComponentTrace", when it has one, and leave it when the
/// result is destroyed. The checkpoint factory the trace layer installs at
/// load; simulation thread only.
std::unique_ptr<cp::CheckpointTrace> makeCheckpointTraceSources(vexal::Plexon* checkpoint);

}  // namespace zg

#endif
