#include "Framework/tavi/JsonTextWriter.h"
#include "Framework/tavi/Messages.h"
#include "Framework/tavi/TaviErrorException.h"
#include "Framework/tavi/TaviIncomingRequest.h"
#include "Framework/tavi/TaviOutgoingRequest.h"

namespace tavi {
namespace q0lyn {

namespace {

std::string errorDataText(TaviOutgoingRequest const& request)
{
    if (request.getErrorCode() == 0 || !request.hasErrorData())
        return std::string();
    const TaviU64JsonReader data = request.getErrorDataReader();
    std::string text;
    appendU64JsonWordsAsJsonText(3, data.cur(), data.remaining(), text);
    return text;
}

}  // namespace

TaviErrorExceptionRequest::TaviErrorExceptionRequest(TaviOutgoingRequest const& request, std::string const& callerText,
                                                     std::string const& targetText)
    : TaviErrorExceptionString(request.getErrorCode(), request.getErrorMessage(), errorDataText(request)),
      requestWords_(request.getRequestWords().toVector()), callerText_(callerText), targetText_(targetText)
{
}

std::string TaviErrorExceptionRequest::getCallDescription() const
{
    if (requestWords_.empty())
        return msg::kNoMessage;
    try {
        TaviIncomingRequest parsed(requestWords_.data(), requestWords_.size());
        TaviU64JsonObjectReader& params = parsed.getParams();
        uint64_t const* header = params.first() - 2;
        std::string paramsText;
        appendU64JsonWordsAsJsonText(3, header, static_cast<size_t>(params.objectEnd() - header), paramsText);
        if (paramsText.size() >= 2) {
            paramsText = paramsText.substr(1, paramsText.size() - 2);
        }
        std::string text = parsed.isNotification() ? msg::kNotification : "";
        text += callerText_ + "->" + targetText_ + "." + std::string(parsed.getMethodName()) + "(" + paramsText + ")";
        return text;
    } catch (TaviErrorException const&) {
        return msg::kNoMessage;
    }
}

char const* TaviErrorExceptionRequest::getClassName() const
{
    return "TaviErrorExceptionRequest";
}

}  // namespace q0lyn
}  // namespace tavi
