#ifndef FRAMEWORK_TRACE_FORMAT_MESSAGES_H
#define FRAMEWORK_TRACE_FORMAT_MESSAGES_H

// Message and literal texts of the trace text formatting, each exactly as the
// system prints it.

namespace zg {
namespace msg {
namespace format {

// Source descriptions.
constexpr char const kDisplayDirective[] = "DISPLAY ";
constexpr char const kPrimaryKeyDirective[] = "PRIMARY KEY ";
constexpr char const kTagsDirective[] = "TAGS ";
constexpr char const kMoreThanOneDirective[] = "Found more than one DISPLAY (%u) and/or PRIMARY KEY (%u) fields.";

// Line formats.
constexpr char const kUnsupportedType[] = "Yet unsupported type.";

}  // namespace format
}  // namespace msg
}  // namespace zg

#endif
