#include "debug/tavi/TaviErrorException.h"

#include "debug/tavi/JsonTextWriter.h"
#include "debug/tavi/Messages.h"
#include "debug/tavi/TaviIncomingRequest.h"
#include "debug/tavi/TaviOutgoingRequest.h"

namespace tavi {
namespace q0lyn {

namespace {

std::string errorDataText(const TaviOutgoingRequest& request) {
    if (request.getErrorCode() == 0 || !request.hasErrorData()) return std::string();
    const TaviU64JsonReader data = request.getErrorDataReader();
    std::string text;
    appendU64JsonWordsAsJsonText(3, data.cur(), data.remaining(), text);
    return text;
}

}  // namespace

TaviErrorExceptionRequest::TaviErrorExceptionRequest(const TaviOutgoingRequest& request, const std::string& callerText,
                                                     const std::string& targetText)
    : TaviErrorExceptionString(request.getErrorCode(), request.getErrorMessage(), errorDataText(request)),
      requestWords_(request.getRequestWords().toVector()),
      callerText_(callerText),
      targetText_(targetText) {}

std::string TaviErrorExceptionRequest::getCallDescription() const {
    if (requestWords_.empty()) return msg::kNoMessage;
    try {
        TaviIncomingRequest parsed(requestWords_.data(), requestWords_.size());
        TaviU64JsonObjectReader& params = parsed.getParams();
        const uint64_t* header = params.first() - 2;
        std::string paramsText;
        appendU64JsonWordsAsJsonText(3, header, static_cast<size_t>(params.objectEnd() - header), paramsText);
        if (paramsText.size() >= 2) {
            paramsText = paramsText.substr(1, paramsText.size() - 2);
        }
        std::string text = parsed.isNotification() ? msg::kNotification : "";
        text += callerText_ + "->" + targetText_ + "." + std::string(parsed.getMethodName()) + "(" + paramsText + ")";
        return text;
    } catch (const TaviErrorException&) {
        return msg::kNoMessage;
    }
}

const char* TaviErrorExceptionRequest::getClassName() const { return "TaviErrorExceptionRequest"; }

}  // namespace q0lyn
}  // namespace tavi
