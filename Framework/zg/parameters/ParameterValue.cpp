#include "Framework/zg/parameters/ParameterValue.h"

#include "Framework/zg/interfaces/VOKA.h"
#include "Framework/zg/parameters/Messages.h"
#include "Framework/zg/support/ValueParsers.h"

#include <cstring>
#include <new>
#include <vector>

namespace zg {

namespace {

bool fail(vexal::VOKAFactoryErrorMessage_t& error, uint32_t code, uint32_t id, char const* message)
{
    error.errorCode = code;
    error.erroneousParameterId = id;
    size_t n = std::strlen(message);
    std::memcpy(error.errorMessage, message, n);
    std::memset(error.errorMessage + n, 0, sizeof(error.errorMessage) - n);
    error.severity = vexal::VOKAFACT_SEVERITY_WARNING;
    return false;
}

}  // namespace

bool checkParameterValue(vexal::VOKAParameterInfo_t const& info, std::string const& text,
                         vexal::VOKAFactoryErrorMessage_t& error)
{
    switch (info.dataType) {
    case vexal::VOKA_PARAM_STRING:
        if (text.size() < vexal::VOKA_TEXT_SIZE)
            return true;
        return fail(error, 9, info.id, msg::kParamStringTooLong);
    case vexal::VOKA_PARAM_BOOL: {
        bool bad = false;
        parseBool(text, &bad);
        if (!bad)
            return true;
        return fail(error, 9, info.id, msg::kParamInvalidBool);
    }
    case vexal::VOKA_PARAM_INT: {
        uint64_t value = 0;
        if (!parseWholeUnsigned64(text, &value))
            return fail(error, 9, info.id, msg::kParamInvalidInteger);
        if (!isValueInRange(value, static_cast<uint64_t>(info.minValue), static_cast<uint64_t>(info.maxValue)))
            return fail(error, 8, info.id, msg::kParamOutOfRange);
        return true;
    }
    default:
        return fail(error, 11, info.id, msg::kParamUnknownType);
    }
}

vexal::VOKAReturn_t parseParameterValue(vexal::VOKAParameterValue_t& record, std::string const& text)
{
    switch (record.dataType) {
    case vexal::VOKA_PARAM_STRING:
        if (text.size() >= vexal::VOKA_TEXT_SIZE)
            return vexal::VOKA_STATUS_IllegalArgument;
        std::memcpy(record.stringValue, text.data(), text.size());
        std::memset(record.stringValue + text.size(), 0, vexal::VOKA_TEXT_SIZE - text.size());
        return vexal::VOKA_STATUS_OK;
    case vexal::VOKA_PARAM_BOOL: {
        bool bad = false;
        bool value = parseBool(text, &bad);
        if (bad)
            return vexal::VOKA_STATUS_IllegalArgument;
        record.intValue = value ? 1 : 0;
        return vexal::VOKA_STATUS_OK;
    }
    case vexal::VOKA_PARAM_INT: {
        uint64_t value = 0;
        if (!parseWholeUnsigned64(text, &value))
            return vexal::VOKA_STATUS_IllegalArgument;
        record.intValue = static_cast<int64_t>(value);
        return vexal::VOKA_STATUS_OK;
    }
    default:
        return vexal::VOKA_STATUS_IllegalArgument;
    }
}

vexal::VOKAReturn_t formatParameterValue(vexal::VOKAParameterValue_t const& record, std::string& text)
{
    switch (record.dataType) {
    case vexal::VOKA_PARAM_STRING:
        // Bounded: a record from another library may lack its terminator.
        text.assign(record.stringValue, strnlen(record.stringValue, vexal::VOKA_TEXT_SIZE));
        return vexal::VOKA_STATUS_OK;
    case vexal::VOKA_PARAM_BOOL:
        text = boolToText(record.intValue != 0);
        return vexal::VOKA_STATUS_OK;
    case vexal::VOKA_PARAM_INT:
        text = std::to_string(static_cast<long long>(record.intValue));
        return vexal::VOKA_STATUS_OK;
    default:
        return vexal::VOKA_STATUS_IllegalArgument;
    }
}

bool isValueInRange(uint64_t value, uint64_t minimum, uint64_t maximum)
{
    const int64_t smin = static_cast<int64_t>(minimum);
    const int64_t smax = static_cast<int64_t>(maximum);
    if (smax == INT64_MAX || smin == INT64_MIN || (minimum == 0 && maximum == UINT64_MAX))
        return true;
    if (smax >= smin) {
        const int64_t svalue = static_cast<int64_t>(value);
        return svalue >= smin && svalue <= smax;
    }
    return value >= minimum && value <= maximum;
}

vexal::VOKAReturn_t getTargetErrorText(vexal::VOKA* target, std::string& text)
{
    // Targets empty their error text when it is queried, also when the caller's
    // buffer was too small for it. So the first query offers room for any text
    // a target normally keeps (the size of the largest error field of the
    // interface); a buffer that comes back full is offered again, twice as
    // large, for targets that keep a text until it was delivered whole.
    uint32_t size = vexal::VOKAFactoryErrorMessage_t::MESSAGE_SIZE;
    std::string delivered;
    try {
        std::vector<char> buffer;
        for (;;) {
            buffer.assign(static_cast<size_t>(size) + 1, '\0');
            uint32_t length = 0;
            vexal::VOKAReturn_t status = target->VOKAXfaceGetError(size, &length, buffer.data());
            if (status != vexal::VOKA_STATUS_OK)
                return status;
            if (length > size)
                length = size;
            if (length < size) {
                // A shorter answer after a full one means the target dropped its
                // text on the earlier query: keep what that query delivered.
                if (length < delivered.size())
                    text = delivered;
                else
                    text.assign(buffer.data(), length);
                return vexal::VOKA_STATUS_OK;
            }
            delivered.assign(buffer.data(), length);
            if (size > UINT32_MAX / 2) {
                text = delivered;
                return vexal::VOKA_STATUS_OK;
            }
            size *= 2;
        }
    } catch (std::bad_alloc const&) {
        return vexal::VOKA_STATUS_InsufficientResources;
    }
}

}  // namespace zg
