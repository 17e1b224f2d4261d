#ifndef FRAMEWORK_TAVI_TAVIERRORCODE_H
#define FRAMEWORK_TAVI_TAVIERRORCODE_H

#include <cstdint>
#include <string>

namespace tavi {
namespace q0lyn {

/// Every failure that crosses the Tavi protocol. A response carries the code
/// sign-extended to 64 bits; readers use its low 32 bits.
enum TaviErrorCode : int32_t
{
    E_ok = 0,
    E_no_response_yet = 1,

    E_unknown_instance_id = 0xE100,
    E_unknown_resource_id,
    E_data_size_error,
    E_unknown_memory_space_id,
    E_unknown_event_source,
    E_unknown_event_field,
    E_unknown_event_stream_id,
    E_unknown_disassembly_mode,
    E_unknown_callback_instance_id,
    E_syncEc_mode_not_supported,
    E_counter_mode_not_supported,
    E_unknown_file_descriptor,
    E_invalid_context,
    E_unknown_sync_level,
    E_invalid_instName,
    E_instance_already_registered,
    E_function_not_supported_by_instance,
    E_unsupported_argument_name,
    E_unsupported_argument_value,
    E_address_out_of_range,
    E_unknown_resource_group,
    E_unknown_event_source_id,
    E_io_error,
    E_unknown_image_format,
    E_image_format_error,
    E_error_opening_file,
    E_missing_mandatory_argument,
    E_not_supported_for_event_source,
    E_not_a_counter,
    E_unaligned_access,
    E_unsupported_attribute_name,
    E_unsupported_attribute_value,
    E_unsupported_attribute_combination,
    E_unsupported_breakpoint_type,
    E_unsupported_argument_combination,
    E_invalid_rwMode,
    E_unknown_breakpoint_id,
    E_unsupported_translation,
    E_unit_not_supported,
    E_unknown_function_name,
    E_writing_init_time_parameter,
    E_not_connected,
    E_index_out_of_range,
    E_unknown_table_id,
    E_argument_type_mismatch,
    E_not_supported_while_instance_is_blocked,
    E_unsupported_mode,
    E_unknown_instance_name,
    E_connection_refused,
    E_timeout,
    E_unknown_hostname,
    E_socket_error,
    E_thread_error,
    E_not_compatible,
    E_already_connected,
    E_error_reading_write_only_resource,
    E_error_writing_read_only_resource,
    E_error_reading_resource,
    E_error_writing_resource,
    E_not_implemented,
    E_operation_interrupted,
    E_error_setting_breakpoint,
    E_error_deleting_breakpoint,
    E_error_creating_event_stream,
    E_error_enabling_event_stream,
    E_error_disabling_event_stream,
    E_error_memory_abort,
    E_approximation,
    E_value_not_available,
    E_current_thread_does_not_have_a_message_queue,
    E_server_already_running,
    E_server_not_running,
    E_error_loading_dso,
    E_invalid_plugin,
    E_plugin_already_loaded,
    E_error_writing_read_only_cell,
    E_invalid_breakpoint_condition,
    E_full_reset_not_supported,
    E_simulation_running,
    E_function_already_registered,
    E_event_source_already_registered,
    E_error_saving_checkpoint,
    E_error_restoring_checkpoint,
    E_unsupported_option_name,
    E_unsupported_option_value,
    E_unsupported_option_combination,
    E_stepping_blocked,
    E_unknown_resource_name,
    E_unknown_event_buffer_id,
    E_syntax_error,
    E_help_message = 0xE160,

    E_internal_error = 0xEF00,
    E_type_mismatch = 0xEF10,
    E_unknown_member = 0xEF11,
    E_json_parse_error = 0xEF12,
    E_invalid_numeric_value = 0xEF13,

    E_internal = 0x10000000,
    E_internal_max = 0x1FFFFFFF,

    E_u64json_encoding_error = -176,
    E_malformatted_request = -177,
    E_malformatted_response = -178,
};

/// The code's enumerator name, or "(unknown error code)". Static text; never fails.
char const* getErrorCodeName(int32_t code);

/// The name, or for an unnamed code "(unknown error code 0x....)" with at
/// least four lower-case hex digits ("-0x...." for a negative code).
std::string errorCodeToString(int32_t code);

}  // namespace q0lyn
}  // namespace tavi

#endif
