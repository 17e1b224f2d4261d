/*
 * Defines the deprecation message type and anchors the handler interface's destructor.
 */
#include "Framework/scheduler/systemc/ReportHandler.h"

namespace qor {

char const* const QOR_ID_VLM_DEPRECATION = "/Orvan/Velmont/deprecated";

qor_report_handler_if::~qor_report_handler_if() = default;

}  // namespace qor
