// A debug-protocol plug-in for the trace plug-in manager tests. Its entry point
// registers two instances, each on a channel of its own: "client.traceFactory",
// which supports plugin_instantiate and describes its instantiation parameters,
// and "client.notFactory", which supports nothing asked of it. Every request
// either instance gets is logged as one line "<instance> <method> <params>"
// (params as JSON text, instId left out), exported as testTaviPluginLog.
// plugin_instantiate succeeds unless the instance name is "refuse" (success
// false) or "fail" (an error response).
// TEST_TAVI_PLUGIN_BIG describes 1,025 parameters, the first with a name of
// 1,100 characters, instead of the usual set; TEST_TAVI_PLUGIN_BARE describes
// none.
#include "Framework/tavi/JsonTextWriter.h"
#include "Framework/tavi/TaviErrorCode.h"
#include "Framework/tavi/TaviErrorException.h"
#include "Framework/tavi/TaviIncomingRequest.h"
#include "Framework/tavi/TaviInstantiationResult.h"
#include "Framework/tavi/TaviOutgoingRequest.h"
#include "Framework/tavi/TaviResourceInfo.h"
#include "Framework/tavi/TaviU64Json.h"
#include "Framework/tavi/TaviU64JsonReader.h"
#include "Framework/tavi/TaviU64JsonWriter.h"
#include "Framework/tavi/server/TaviCFunctions.h"

#include <cstdint>
#include <string>
#include <vector>

namespace test_tavi_plugin {

using namespace tavi::q0lyn;

constexpr TaviU64JsonKey kChannelId("channelId");
constexpr TaviU64JsonKey kInstName("instName");
constexpr TaviU64JsonKey kUniquify("uniquify");
constexpr TaviU64JsonKey kFunctions("functions");
constexpr TaviU64JsonKey kParamValues("paramValues");

// A copy of the host's function table, filled by taviInitPlugin before anything is registered.
// Both registration and replies go through it, always with its own context as the first argument.
TaviCFunctions functions;
std::string log;

// Fills the fields shared by all described parameters. The id is only a placeholder that
// parameters() overwrites by position.
TaviResourceInfo parameter(char const* name, char const* type, uint64_t bitWidth, bool initOnly)
{
    TaviResourceInfo info;
    info.rscId = 0;
    info.name = name;
    info.cname = name;
    info.description = std::string("the ") + name;
    info.type = type;
    info.bitWidth = bitWidth;
    info.isParameter = true;
    info.parameterInfo.initOnly = initOnly;
    return info;
}

// Builds a fresh list on each call, so the ids and order are the same for every request.
std::vector<TaviResourceInfo> parameters()
{
    std::vector<TaviResourceInfo> list;
#if defined(TEST_TAVI_PLUGIN_BARE)
    return list;
#elif defined(TEST_TAVI_PLUGIN_BIG)
    for (uint64_t i = 0; i < 1025; ++i) {
        list.push_back(parameter(("p" + std::to_string(i)).c_str(), "numeric", 32, false));
        list.back().rscId = i;
    }
    // Only name is replaced; the first entry keeps "p0" as its cname.
    list.front().name = std::string(1100, 'n');
#else
    list.push_back(parameter("trace-file", "string", 0, true));
    list.back().parameterInfo.defaultString = "out.log";
    list.push_back(parameter("verbose", "numeric", 1, false));
    // This entry has an empty type but carries a minimum, maximum and default (1, 100 and 5),
    // while "mode" below has the type "fancy". They vary what a reader of the descriptions has to
    // cope with.
    list.push_back(parameter("limit", "", 32, false));
    list.back().parameterInfo.min = {1};
    list.back().parameterInfo.max = {100};
    list.back().parameterInfo.defaultData = {5};
    list.push_back(parameter("offset", "numericSigned", 32, false));
    list.push_back(parameter("scale", "numericFp", 64, false));
    list.push_back(parameter("mode", "fancy", 8, false));
    // Ids follow the position starting at 10, so the six parameters get 10 to 15.
    for (size_t i = 0; i < list.size(); ++i)
        list[i].rscId = 10 + i;
#endif
    return list;
}

/// The request's params without "instId", as JSON text.
std::string paramsText(TaviIncomingRequest& request)
{
    std::string text;
    TaviValue functionsValue;
    // Each argument is optional and adds nothing if absent. An instantiation gives the name, a
    // space and the values as JSON; a request with none of the three gives empty text, so its log
    // line ends in a space.
    if (request.tryGetArgValue(kFunctions, functionsValue)) {
        TaviU64JsonWriter words;
        words.writeValue(functionsValue);
        text += u64JsonToJsonString(words.data(), 0);
    }
    std::string name;
    if (request.tryGetArgString(kInstName, name))
        text += name;
    TaviValue values;
    if (request.tryGetArgValue(kParamValues, values)) {
        TaviU64JsonWriter words;
        words.writeValue(values);
        text += " " + u64JsonToJsonString(words.data(), 0);
    }
    return text;
}

// Logs the request, then either writes a result and sends the response or returns an error code
// without sending one. Logging comes first so that refused and failing requests are recorded as
// well.
int answer(TaviIncomingRequest& request, bool isFactory)
{
    std::string const method(request.getMethodName());
    log += std::string(isFactory ? "traceFactory " : "notFactory ") + method + " " + paramsText(request) + "\n";
    if (method == "instance_checkFunctionSupport") {
        // The whole list gets one answer: a single unknown name makes it false, and an empty list
        // is true for the factory. Starting from isFactory makes it false for the other instance
        // whatever is asked.
        bool supported = isFactory;
        TaviU64JsonArrayReader list = request.getArgArray(kFunctions);
        TaviU64JsonReader& reader = list.reader();
        std::string name;
        while (list.hasNext()) {
            TaviU64JsonObjectReader element = reader.readObject();
            element.readString(TaviU64JsonKey("name"), name);
            supported = supported && (name == "plugin_instantiate" || name == "plugin_getInstantiationParameterInfo");
        }
        request.beginResult().writeBool(supported);
    } else if (method == "plugin_getInstantiationParameterInfo" && isFactory) {
        TaviU64JsonWriter& writer = request.beginResult();
        TaviU64JsonScope array = writer.beginArray();
        for (TaviResourceInfo const& info : parameters()) {
            writer.writeResourceInfo(info);
            // The scope does not see what is written through the writer, so each element is
            // counted by hand before endArray closes the array.
            array.incrementCount();
        }
        array.endArray();
    } else if (method == "plugin_instantiate" && isFactory) {
        std::string const name = request.getArgString(kInstName);
        if (name == "fail")
            return E_io_error;
        TaviInstantiationResult result;
        result.success = name != "refuse";
        request.beginResult().writeInstantiationResult(result);
    } else {
        // Also reached by the two plugin_ methods when they are sent to the instance that is not a
        // factory.
        return E_function_not_supported_by_instance;
    }
    // The response has to be finished before its words are handed to the host.
    request.finishResponse();
    return functions.handleMessage(functions.context, request.getResponse().data());
}

int handleMessage(void* context, uint64_t const* message)
{
    // The low 48 bits of the first word give the message size that the request parser needs; the
    // top byte tells the kind of message.
    size_t const size = static_cast<size_t>(message[0] & u64json::kLow48);
    if (u64json::topByte(message[0]) == 0xE2)
        return 0;  // the answer to a registration
    // The host calls this through a C function table, so a TaviErrorException from reading the
    // arguments is turned into its error code here instead of passing into the caller.
    try {
        TaviIncomingRequest request(message, size);
        return answer(request, context != nullptr);
    } catch (TaviErrorException const& e) {
        return e.getErrorCode();
    }
}

// The channel must be registered first, because the id it yields is one of the parameters of the
// instance's registration. The context given here comes back in handleMessage and tells the two
// instances apart.
void registerInstance(char const* name, void* context)
{
    TaviCChannelInfo info{0, &handleMessage, context};
    uint64_t channelId = ~0ull;
    functions.registerChannel(functions.context, &info, &channelId);
    TaviOutgoingRequest request;
    request.beginRequest("instanceRegistry_registerInstance", 0);
    request.params().member(kInstName).writeCString(name);
    request.params().member(kChannelId).writeU64(channelId);
    request.params().member(kUniquify).writeBool(true);
    TaviU64JsonWriter& words = request.getRequestWords();
    request.getRequestWriter().setNotification(false);
    request.getRequestWriter().finish();
    // Replaces the top byte of the header with the request kind and keeps the low 56 bits, size
    // included. It is done after finish() so that the completed message is what gets changed.
    words[0] = (words[0] & ~(uint64_t(0xFF) << 56)) | u64json::kRequest;
    words[1] = 1;  // caller 0: the instance has no id yet
    functions.handleMessage(functions.context, words.data());
}

}  // namespace test_tavi_plugin

extern "C" __attribute__((visibility("default"))) char const* testTaviPluginLog()
{
    return test_tavi_plugin::log.c_str();
}

extern "C" __attribute__((visibility("default"))) int taviInitPlugin(TaviCFunctions const* table)
{
    using namespace test_tavi_plugin;
    // Must come before the registerInstance calls, which use the copy. Clearing the log as well
    // lets a repeated initialization start with an empty one.
    functions = *table;
    log.clear();
    // Only its address matters: a non-null context marks the factory instance. It is static
    // because the host keeps handing the pointer back after this function has returned.
    static int factoryContext = 0;
    registerInstance("client.traceFactory", &factoryContext);
    registerInstance("client.notFactory", nullptr);
    return 0;
}
