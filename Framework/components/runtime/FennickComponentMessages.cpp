/*
 * Routes a component's messages to the receiver bound to its control port, or queues them while
 * there is none or while hold_ is set. Delivery keeps the order of arrival, because the queue is
 * emptied before a new message goes out. A fatal message that cannot be delivered at once is not
 * queued: it flushes the queue to the standard output, prints itself and aborts the process.
 */
#include "Framework/components/runtime/FennickComponent.h"
#include "Framework/components/runtime/Messages.h"
#include "Framework/zg/support/FatalMessageAbort.h"
#include "Framework/zg/support/TqPrintfHelper.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace fennick_component_messages_detail {

char const* prefixOf(std::int32_t severity)
{
    switch (severity) {
    case FennickComponent::kSeverityDebug:
        return zg::msg::runtime::kPrefixDebug;
    case FennickComponent::kSeverityInfo:
        return zg::msg::runtime::kPrefixInfo;
    case FennickComponent::kSeverityWarning:
        return zg::msg::runtime::kPrefixWarning;
    case FennickComponent::kSeverityError:
        return zg::msg::runtime::kPrefixError;
    default:
        return "";
    }
}

// Whether a call of the message behaviour reaches a receiver: the empty
// default binding every generated component carries is none, so a fatal
// message that reaches only that default still stops the process.
bool receiverBound(zg::ZGControlProtocol& port)
{
    zg::BindingSet const* const reached = port.message.getBindingSet();
    return reached != nullptr && !reached->empty();
}

}  // namespace fennick_component_messages_detail

bool FennickComponent::messageBehaviourBound()
{
    return !controlPort_.message.isUnbound();
}

void FennickComponent::deliver(std::string const& text, std::int32_t severity)
{
    controlPort_.message(text, severity);
}

// A fatal message delivered to a receiver returns to the caller; the abort below is reached only
// while hold_ is set or no receiver is bound.
void FennickComponent::message(std::string const& text, std::int32_t severity)
{
    bool const fatal = severity == kSeverityFatal;
    if (!hold_ && (fatal ? fennick_component_messages_detail::receiverBound(controlPort_) : messageBehaviourBound())) {
        // The receiver may unbind while a queued message is delivered.
        for (auto const& queued : messageQueue_)
            if (messageBehaviourBound())
                deliver(queued.first, queued.second);
        messageQueue_.clear();
        deliver(text, severity);
        return;
    }
    if (fatal) {
        // Passing true overrides hold_, so the messages leading up to the failure come out before
        // the process ends.
        flushMessages(true);
        std::printf("%s%s\n", zg::msg::runtime::kPrefixFatal, text.c_str());
        // abort need not flush stdio buffers, so the text is pushed out first.
        std::fflush(stdout);
        zg::noteFatalMessageAbort();
        std::abort();
    }
    messageQueue_.emplace_back(text, severity);
}

void FennickComponent::printMessage(int severity, char const* format, ...)
{
    formatter_->clear();
    va_list args;
    va_start(args, format);
    std::string text = formatter_->vformat(format, args);
    va_end(args);
    message(text, severity);
}

// Clears hold_ first, so later messages can go straight to a bound receiver. The queue is emptied
// even when nothing is bound.
void FennickComponent::deliverPendingMessages()
{
    hold_ = false;
    for (auto const& queued : messageQueue_)
        if (messageBehaviourBound())
            deliver(queued.first, queued.second);
    messageQueue_.clear();
}

// With print set, a message is both delivered and printed when a receiver is bound; without it, a
// hold leaves the queue untouched.
void FennickComponent::flushMessages(bool print)
{
    if (!print && hold_)
        return;
    for (auto const& queued : messageQueue_) {
        if (messageBehaviourBound())
            deliver(queued.first, queued.second);
        if (print && queued.second != kSeverityFatal)
            std::printf("%s%s\n", fennick_component_messages_detail::prefixOf(queued.second), queued.first.c_str());
    }
    messageQueue_.clear();
    if (print)
        std::fflush(stdout);
}
