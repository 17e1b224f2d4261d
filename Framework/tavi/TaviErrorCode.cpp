/*
 * Turns numeric error codes into their names. Codes from 0xE100 to E_syntax_error are looked up by
 * position in a table, the others go through a switch. getErrorCodeName answers an unknown code
 * with one shared text, and errorCodeToString, which builds on it, replaces that text with one
 * that shows the number. Two compile-time checks tie the table to the range of the codes.
 */
#include "Framework/tavi/TaviErrorCode.h"

#include "Framework/tavi/Messages.h"

#include <cstdio>

namespace tavi {
namespace q0lyn {

// Fixes the last code of the range, because the table below is indexed by code - 0xE100. A code
// added at the end has to change this value, the table and the upper limit in getErrorCodeName
// together.
static_assert(E_syntax_error == 0xE159, "protocol error codes run without a gap from 0xE100");

namespace {

// Names of 0xE100 upward, in value order.
char const* const kProtocolErrorNames[] = {
    "E_unknown_instance_id",
    "E_unknown_resource_id",
    "E_data_size_error",
    "E_unknown_memory_space_id",
    "E_unknown_event_source",
    "E_unknown_event_field",
    "E_unknown_event_stream_id",
    "E_unknown_disassembly_mode",
    "E_unknown_callback_instance_id",
    "E_syncEc_mode_not_supported",
    "E_counter_mode_not_supported",
    "E_unknown_file_descriptor",
    "E_invalid_context",
    "E_unknown_sync_level",
    "E_invalid_instName",
    "E_instance_already_registered",
    "E_function_not_supported_by_instance",
    "E_unsupported_argument_name",
    "E_unsupported_argument_value",
    "E_address_out_of_range",
    "E_unknown_resource_group",
    "E_unknown_event_source_id",
    "E_io_error",
    "E_unknown_image_format",
    "E_image_format_error",
    "E_error_opening_file",
    "E_missing_mandatory_argument",
    "E_not_supported_for_event_source",
    "E_not_a_counter",
    "E_unaligned_access",
    "E_unsupported_attribute_name",
    "E_unsupported_attribute_value",
    "E_unsupported_attribute_combination",
    "E_unsupported_breakpoint_type",
    "E_unsupported_argument_combination",
    "E_invalid_rwMode",
    "E_unknown_breakpoint_id",
    "E_unsupported_translation",
    "E_unit_not_supported",
    "E_unknown_function_name",
    "E_writing_init_time_parameter",
    "E_not_connected",
    "E_index_out_of_range",
    "E_unknown_table_id",
    "E_argument_type_mismatch",
    "E_not_supported_while_instance_is_blocked",
    "E_unsupported_mode",
    "E_unknown_instance_name",
    "E_connection_refused",
    "E_timeout",
    "E_unknown_hostname",
    "E_socket_error",
    "E_thread_error",
    "E_not_compatible",
    "E_already_connected",
    "E_error_reading_write_only_resource",
    "E_error_writing_read_only_resource",
    "E_error_reading_resource",
    "E_error_writing_resource",
    "E_not_implemented",
    "E_operation_interrupted",
    "E_error_setting_breakpoint",
    "E_error_deleting_breakpoint",
    "E_error_creating_event_stream",
    "E_error_enabling_event_stream",
    "E_error_disabling_event_stream",
    "E_error_memory_abort",
    "E_approximation",
    "E_value_not_available",
    "E_current_thread_does_not_have_a_message_queue",
    "E_server_already_running",
    "E_server_not_running",
    "E_error_loading_dso",
    "E_invalid_plugin",
    "E_plugin_already_loaded",
    "E_error_writing_read_only_cell",
    "E_invalid_breakpoint_condition",
    "E_full_reset_not_supported",
    "E_simulation_running",
    "E_function_already_registered",
    "E_event_source_already_registered",
    "E_error_saving_checkpoint",
    "E_error_restoring_checkpoint",
    "E_unsupported_option_name",
    "E_unsupported_option_value",
    "E_unsupported_option_combination",
    "E_stepping_blocked",
    "E_unknown_resource_name",
    "E_unknown_event_buffer_id",
    "E_syntax_error",
};
// 0xE159 - 0xE100 + 1 makes 90 names. Only the number is checked: two swapped names would still
// compile and be reported for each other's codes, so the order has to be kept by hand.
static_assert(sizeof(kProtocolErrorNames) / sizeof(kProtocolErrorNames[0]) == E_syntax_error - 0xE100 + 1,
              "one name per protocol error code");

}  // namespace

// The result is never null and points to static storage, so it needs no freeing and stays valid.
char const* getErrorCodeName(int32_t code)
{
    // 0xE110 gives index 16, "E_function_not_supported_by_instance". Negative codes fail the first
    // comparison, so the index cannot go below zero.
    if (code >= 0xE100 && code <= E_syntax_error)
        return kProtocolErrorNames[code - 0xE100];
    switch (code) {
    case E_ok:
        return "E_ok";
    case E_no_response_yet:
        return "E_no_response_yet";
    case E_help_message:
        return "E_help_message";
    case E_internal_error:
        return "E_internal_error";
    case E_type_mismatch:
        return "E_type_mismatch";
    case E_unknown_member:
        return "E_unknown_member";
    case E_json_parse_error:
        return "E_json_parse_error";
    case E_invalid_numeric_value:
        return "E_invalid_numeric_value";
    case E_internal:
        return "E_internal";
    case E_internal_max:
        return "E_internal_max";
    case E_u64json_encoding_error:
        return "E_u64json_encoding_error";
    case E_malformatted_request:
        return "E_malformatted_request";
    case E_malformatted_response:
        return "E_malformatted_response";
    default:
        return msg::kUnknownErrorCode;
    }
}

std::string errorCodeToString(int32_t code)
{
    char const* name = getErrorCodeName(code);
    // Compares addresses, not characters. This works because both functions are in this source
    // file and so see the same copy of the array; the same test in another source file would
    // compare with a different copy.
    if (name != msg::kUnknownErrorCode)
        return name;
    char buffer[128];
    if (code >= 0) {
        std::snprintf(buffer, sizeof buffer, msg::kUnknownErrorCodeFormat, static_cast<unsigned long long>(code));
    } else {
        // Widening first and negating as unsigned avoids signed overflow, which -code would cause
        // for INT32_MIN. For -300 the magnitude is 300, shown as -0x012c; INT32_MIN gives
        // 0x80000000.
        unsigned long long const magnitude = 0ull - static_cast<unsigned long long>(static_cast<int64_t>(code));
        std::snprintf(buffer, sizeof buffer, msg::kUnknownNegativeErrorCodeFormat, magnitude);
    }
    return buffer;
}

}  // namespace q0lyn
}  // namespace tavi
