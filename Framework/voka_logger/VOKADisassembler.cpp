#include "Framework/voka_logger/VOKADisassembler.h"

namespace vexal {

VOKADisassemblerCB::~VOKADisassemblerCB() = default;
VOKADisassembler::~VOKADisassembler() = default;

}  // namespace vexal
