#ifndef DEBUG_TAVI_ADAPTER_VOKATEXT_H
#define DEBUG_TAVI_ADAPTER_VOKATEXT_H

#include "Framework/zg/interfaces/VOKATypes.h"

#include <cstring>
#include <string>

/// The text of a VOKA record's text field: up to its terminating zero, and
/// never past the field's VOKA_TEXT_SIZE bytes, since a component may leave
/// the field unterminated.
inline std::string vokaText(char const* field)
{
    return std::string(field, strnlen(field, vexal::VOKA_TEXT_SIZE));
}

#endif
