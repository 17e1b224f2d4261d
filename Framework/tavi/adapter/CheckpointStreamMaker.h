#ifndef FRAMEWORK_TAVI_ADAPTER_CHECKPOINTSTREAMMAKER_H
#define FRAMEWORK_TAVI_ADAPTER_CHECKPOINTSTREAMMAKER_H

#include <memory>
#include <string>

namespace cp {
class StreamInterface;
}

namespace tavi {
namespace adapter {

/// Opens the checkpoint streams of one component: the files in `directory`
/// whose names begin with `prefix` (the component instance's registered
/// name). The caller owns the result and destroys it to close the streams;
/// null when they cannot be opened.
using CheckpointStreamMaker = std::unique_ptr<cp::StreamInterface> (*)(std::string const& directory,
                                                                       std::string const& prefix);

/// Installs the maker that the component adapters' checkpoint_save and
/// checkpoint_restore use; the simulation engine, which owns the file-backed
/// streams, sets it while it starts. Null (the default) makes both answer
/// their checkpoint error codes. Any thread may call.
void setCheckpointStreamMaker(CheckpointStreamMaker maker);
CheckpointStreamMaker checkpointStreamMaker();

}  // namespace adapter
}  // namespace tavi

#endif
