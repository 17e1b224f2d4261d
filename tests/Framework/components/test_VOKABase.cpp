// The generic debug view: features, errors, callbacks and their fan-out,
// refresh, parameters, interface discovery and the merge of subcomponent views.

#include "Framework/trace/sources/EventSource.h"
#include "Framework/zg/parameters/ParameterValue.h"

#include "tests/support/FakeEngine.h"
#include "tests/support/RecordingCallback.h"
#include "tests/support/TestTarget.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>

using namespace vexal;

namespace {

// Drives the debug view of a TestTarget the way a debugger would and compares status codes,
// returned data and callback traffic. Targets are built fresh inside the tests, so registrations,
// error texts and parameter values do not carry over from one test to the next. What reaches the
// debugger is observed through RecordingCallback, which logs a line of text per call. Component or
// user behaviour is injected by binding member functions of small local structs to the view's port
// or to a user protocol connected to it. The last test joins several views and follows reads and
// writes from the parent into its children.
TEST(VOKABase, FeaturesDescribeTheView)
{
    TestTarget target;
    VOKATargetFeatures_t features;
    ASSERT_EQ(target.view->VOKAXfaceGetFeatures(&features), VOKA_STATUS_OK);
    EXPECT_STREQ(features.targetName, "VOKA");
    EXPECT_STREQ(features.targetVersion, "1.0");
    EXPECT_EQ(features.nrResetLevels, 1u);
    EXPECT_EQ(features.nrExecModes, 6u);
    EXPECT_EQ(features.nrMemSpaces, 3u);
    EXPECT_EQ(features.nrRegisterGroups, 3u);  // Core, Wide, Strings
    EXPECT_EQ(features.nPCRegNum, uint32_t{reg::PC});
    EXPECT_EQ(features.handledBreakpoints, 0u);
    EXPECT_EQ(target.view->VOKAXfaceGetFeatures(nullptr), VOKA_STATUS_IllegalArgument);
}

// The number of memory spaces in the features is settled by the time the target is set up: a
// fourth space is added here and the count stays at 3.
TEST(VOKABase, MemorySpacesAddedAfterSetUpDoNotChangeTheCount)
{
    TestTarget target;
    target.view->AddMemorySpace("LATE", "", 99, 8, 0xFF, false, 0, 0, 0, 0);
    VOKATargetFeatures_t features;
    ASSERT_EQ(target.view->VOKAXfaceGetFeatures(&features), VOKA_STATUS_OK);
    EXPECT_EQ(features.nrMemSpaces, 3u);
}

// The user's hook gets the filled features and may change them before they are returned. An
// exception thrown by the hook does not leave the view: it turns into VOKA_STATUS_GeneralError,
// with the text of the exception as the last error.
TEST(VOKABase, UserImplementationModifiesFeaturesAndItsExceptionBecomesTheError)
{
    TestTarget target;
    zg::UserVOKAImplementationProtocol user;
    struct Modifier
    {
        bool fail = false;
        VOKAReturn_t modify(VOKATargetFeatures_t* features)
        {
            if (fail)
                throw std::runtime_error("features are broken");
            features->handledBreakpoints = 0x3;
            return VOKA_STATUS_OK;
        }
    } modifier;
    // The hook is bound to this object, not to a copy, so setting modifier.fail later changes the
    // outcome without binding or connecting again.
    user.VOKAModifyTargetFeatures.bindMember<&Modifier::modify>(&modifier);
    zg::ConnectionContext const context;
    target.view->userImplementationPort().connectTo(&user, context);

    VOKATargetFeatures_t features;
    ASSERT_EQ(target.view->VOKAXfaceGetFeatures(&features), VOKA_STATUS_OK);
    EXPECT_EQ(features.handledBreakpoints, 0x3);

    modifier.fail = true;
    EXPECT_EQ(target.view->VOKAXfaceGetFeatures(&features), VOKA_STATUS_GeneralError);
    std::string text;
    ASSERT_EQ(zg::getTargetErrorText(target.view.get(), text), VOKA_STATUS_OK);
    // The exception's text arrives bare, without the "Error in VOKA: " that reportError() puts in
    // front of its messages.
    EXPECT_EQ(text, "features are broken");
}

// A view whose last error text can be set to any length through the exception
// path of the user implementation.
struct ErrorSource
{
    // Read at the moment of the throw, so one source can serve several texts in turn.
    std::string message;
    VOKAReturn_t modify(VOKATargetFeatures_t*) { throw std::runtime_error(message); }
};

// Makes text the view's last error by provoking a failure: it binds the source, connects the user
// implementation and queries the features once. user and source come from the caller because the
// view calls into them. Calling it again with the same objects is fine and stores the text anew.
// The ASSERT inside ends only this function, not the calling test.
void setErrorText(TestTarget& target, zg::UserVOKAImplementationProtocol& user, ErrorSource& source, std::string text)
{
    source.message = std::move(text);
    user.VOKAModifyTargetFeatures.bindMember<&ErrorSource::modify>(&source);
    zg::ConnectionContext const context;
    target.view->userImplementationPort().connectTo(&user, context);
    VOKATargetFeatures_t features;
    ASSERT_EQ(target.view->VOKAXfaceGetFeatures(&features), VOKA_STATUS_GeneralError);
}

// A query with enough room copies the text with its terminator and empties the store. Asking an
// empty store is no error: the status is still OK and the length is 0.
TEST(VOKABaseError, AShortTextIsDeliveredTerminatedAndThenGone)
{
    TestTarget target;
    target.view->reportError("code %d", 5);
    char buffer[64];
    // Filling the buffer with 'x' exposes a missing terminator, since the string comparison would
    // then run on past the text.
    std::memset(buffer, 'x', sizeof buffer);
    uint32_t length = 0;
    ASSERT_EQ(target.view->VOKAXfaceGetError(sizeof buffer, &length, buffer), VOKA_STATUS_OK);
    // The prefix "Error in VOKA: " has 15 characters and "code 5" has 6, which makes 21; the
    // terminator is not counted.
    EXPECT_EQ(length, 21u);
    EXPECT_STREQ(buffer, "Error in VOKA: code 5");
    ASSERT_EQ(target.view->VOKAXfaceGetError(sizeof buffer, &length, buffer), VOKA_STATUS_OK);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(target.view->VOKAXfaceGetError(sizeof buffer, nullptr, buffer), VOKA_STATUS_IllegalArgument);
    EXPECT_EQ(target.view->VOKAXfaceGetError(sizeof buffer, &length, nullptr), VOKA_STATUS_IllegalArgument);
}

// A buffer without room for the text and its terminator gets as many characters as fit, and the
// view keeps the whole text. Only a complete delivery consumes it.
TEST(VOKABaseError, ATextThatDoesNotFitIsKeptForTheNextQuery)
{
    TestTarget target;
    target.view->reportError("%s", "0123456789");  // 25 characters with the prefix
    char small[8];
    uint32_t length = 0;
    ASSERT_EQ(target.view->VOKAXfaceGetError(sizeof small, &length, small), VOKA_STATUS_OK);
    // The length says how many characters were copied, 8 here, not how long the stored text is,
    // which would be 25.
    EXPECT_EQ(length, 8u);
    // All 8 bytes hold text and none a terminator, so the string has to be built from pointer and
    // count.
    EXPECT_EQ(std::string(small, 8), "Error in");
    char large[64] = {};
    ASSERT_EQ(target.view->VOKAXfaceGetError(sizeof large, &length, large), VOKA_STATUS_OK);
    EXPECT_EQ(length, 25u);
    EXPECT_STREQ(large, "Error in VOKA: 0123456789");
}

// Each size is fetched twice: through getTargetErrorText(), which has to return the whole text
// whatever its length, and by hand with buffers of size and size + 1 bytes, the two sides of the
// limit for a complete delivery.
TEST(VOKABaseError, LongTextsReachTheCallerWholeAndTerminated)
{
    for (size_t size : {254u, 255u, 256u, 300u, 16384u, 20000u}) {
        SCOPED_TRACE(size);
        TestTarget target;
        zg::UserVOKAImplementationProtocol user;
        ErrorSource source;
        std::string expected(size, 'e');
        // A last character that differs from the rest keeps a cut or shifted copy from passing for
        // the whole text.
        expected.back() = '!';
        setErrorText(target, user, source, expected);
        std::string text;
        ASSERT_EQ(zg::getTargetErrorText(target.view.get(), text), VOKA_STATUS_OK);
        EXPECT_EQ(text, expected);

        // The exact-size buffer leaves no room for the terminator: not delivered whole.
        setErrorText(target, user, source, expected);
        std::vector<char> exact(size);
        uint32_t length = 0;
        ASSERT_EQ(target.view->VOKAXfaceGetError(static_cast<uint32_t>(size), &length, exact.data()), VOKA_STATUS_OK);
        EXPECT_EQ(length, size);
        std::vector<char> roomy(size + 1, 'x');
        // The text is still stored, because the query before did not consume it. One more byte
        // makes room for the terminator, yet the length stays at size: 254 for a buffer of 255
        // bytes.
        ASSERT_EQ(target.view->VOKAXfaceGetError(static_cast<uint32_t>(size + 1), &length, roomy.data()),
                  VOKA_STATUS_OK);
        EXPECT_EQ(length, size);
        EXPECT_EQ(roomy[size], '\0');
        EXPECT_EQ(std::string(roomy.data()), expected);
    }
}

// A callback object is listed at most once and is identified by its address; adding it again swaps
// its flags instead of adding an entry. Removal tells two failures apart: an object that is not
// registered gives IllegalArgument, a null pointer ArgNotSupported.
TEST(VOKABaseCallbacks, RegistrationRules)
{
    TestTarget target;
    RecordingCallback cb;
    auto const strings = RecordingCallback::flags({VOKA_CB_String});
    auto const modes = RecordingCallback::flags({VOKA_CB_ModeChange});
    EXPECT_EQ(target.view->VOKAXfaceAddCallback(nullptr, strings.data()), VOKA_STATUS_IllegalArgument);
    EXPECT_EQ(target.view->VOKAXfaceAddCallback(&cb, nullptr), VOKA_STATUS_IllegalArgument);
    ASSERT_EQ(target.view->VOKAXfaceAddCallback(&cb, strings.data()), VOKA_STATUS_OK);
    ASSERT_EQ(target.view->VOKAXfaceAddCallback(&cb, modes.data()), VOKA_STATUS_OK);
    EXPECT_EQ(target.view->callbackObject().getRegistrationCount(), 1u);
    // The second set of flags replaced the first.
    target.view->callbackObject().doString("text");
    target.view->notifyModeChange(VOKA_EXECMODE_Bpt, 4);
    // Only the mode change is logged, since the string was sent after VOKA_CB_String had been
    // dropped from the flags. The line shows the mode as number 2, followed by the 4 as passed.
    EXPECT_EQ(cb.calls, (std::vector<std::string>{"cb: modeChange 2 4"}));

    RecordingCallback stranger;
    EXPECT_EQ(target.view->VOKAXfaceRemoveCallback(&stranger), VOKA_STATUS_IllegalArgument);
    EXPECT_EQ(target.view->VOKAXfaceRemoveCallback(nullptr), VOKA_STATUS_ArgNotSupported);
    EXPECT_EQ(target.view->VOKAXfaceRemoveCallback(&cb), VOKA_STATUS_OK);
    EXPECT_EQ(target.view->VOKAXfaceRemoveCallback(&cb), VOKA_STATUS_IllegalArgument);
}

// One row of the fan-out table. expected is the joint log of all three callbacks in the order of
// their calls; expectedResult stays 0 where call stores nothing in its second argument.
struct FanOutCase
{
    char const* name;
    // The table fills this with generic lambdas; the signature given here fixes their auto& to
    // CallbackObj.
    std::function<void(zg::VOKABase::CallbackObj&, uint32_t&)> call;
    std::vector<std::string> expected;
    uint32_t expectedResult;
};

// Each case gets its own target and three callbacks that write to one shared log. Separate logs
// would show who was called, but not in which order across the callbacks.
TEST(VOKABaseCallbacks, FanOutToSeveralRegistrations)
{
    // a: strings and mode changes; b: output, open, close, bypass, symbols;
    // c: strings, bypass, symbols, refresh, reset, ticks, kill, input.
    std::vector<FanOutCase> const cases = {
        {"doString reaches every string registration in order",
         [](auto& obj, uint32_t&) { obj.doString("hello"); },
         {"a: doString hello", "c: doString hello"},
         0},
        {"a null text reaches nobody", [](auto& obj, uint32_t&) { obj.doString(nullptr); }, {}, 0},
        {"appliOutput on stream 3 reaches nobody",
         [](auto& obj, uint32_t& r) {
             // 99 is a marker: with nobody to ask, appliOutput() leaves the count alone and 99
             // comes back.
             uint32_t count = 99;
             obj.appliOutput(3, 2, &count, "ab");
             r = count;
         },
         {},
         99},
        {"appliOutput on stream 1 reaches the output registration",
         [](auto& obj, uint32_t& r) {
             uint32_t count = 0;
             obj.appliOutput(1, 2, &count, "ab");
             r = count;
         },
         {"b: appliOutput 1 ab"},
         2},
        {"appliOpen asks the first open registration",
         [](auto& obj, uint32_t& r) { r = obj.appliOpen("f", "r"); },
         {"b: appliOpen f r"},
         5},
        {"appliOpen with a null mode reaches nobody",
         [](auto& obj, uint32_t& r) { r = obj.appliOpen("f", nullptr); },
         {},
         0xFFFFFFFFu},
        {"appliClose answers the first close registration",
         [](auto& obj, uint32_t& r) { r = obj.appliClose(2); },
         {"b: appliClose 2"},
         6},
        {"appliInput asks the first input registration",
         [](auto& obj, uint32_t& r) {
             char buffer[4];
             // The 7 has to be overwritten: the callback that is asked reports 0 characters, which
             // differs from a count nobody touched.
             uint32_t count = 7;
             obj.appliInput(0, 4, &count, buffer);
             r = count;
         },
         {"c: appliInput 0 4"},
         0},
        {"bypass returns the last nonzero result",
         [](auto& obj, uint32_t& r) { r = obj.bypass(3, "cmd", 0, nullptr); },
         {"b: bypass cmd", "c: bypass cmd"},
         8},
        {"lookupSymbol stops at the first success",
         [](auto& obj, uint32_t& r) { r = obj.lookupSymbol(4, "main", 0, nullptr); },
         {"b: lookupSymbol main", "c: lookupSymbol main"},
         0},
        {"modeChange reaches the mode registrations",
         [](auto& obj, uint32_t&) { obj.modeChange(1, 0); },
         {"a: modeChange 1 0"},
         0},
        {"reset, cycleTick, killInterface and refresh reach their registrations",
         [](auto& obj, uint32_t&) {
             // Of the three callbacks only c has flags for these four, so the log also shows that
             // each one is delivered at once, in the order of the calls.
             obj.reset(0);
             obj.cycleTick();
             obj.killInterface();
             obj.refresh(2);
         },
         {"c: reset 0", "c: cycleTick", "c: killInterface", "c: refresh 2"},
         0},
    };
    for (FanOutCase const& c : cases) {
        SCOPED_TRACE(c.name);
        TestTarget target;
        std::vector<std::string> log;
        // The variable is called c3 because c is already the current case; its log lines still
        // begin with "c".
        RecordingCallback a("a"), b("b"), c3("c");
        for (auto* cb : {&a, &b, &c3})
            cb->shared = &log;
        b.openResult = 5;
        b.closeResult = 6;
        // bypass() asks both b and c. b answers 3 and c answers 8, and the later nonzero answer
        // replaces the earlier one, so the result is 8.
        b.bypassResult = 3;
        c3.bypassResult = 8;
        // A nonzero answer to lookupSymbol() means no success: b's 4 sends the search on to c,
        // whose 0 ends it and becomes the result.
        b.lookupResult = 4;
        c3.lookupResult = 0;
        auto const fa = RecordingCallback::flags({VOKA_CB_String, VOKA_CB_ModeChange});
        auto const fb = RecordingCallback::flags(
            {VOKA_CB_AppliOutput, VOKA_CB_AppliOpen, VOKA_CB_AppliClose, VOKA_CB_Bypass, VOKA_CB_LookupSymbol});
        auto const fc =
            RecordingCallback::flags({VOKA_CB_String, VOKA_CB_Bypass, VOKA_CB_LookupSymbol, VOKA_CB_Refresh,
                                      VOKA_CB_Reset, VOKA_CB_CycleTick, VOKA_CB_KillInterface, VOKA_CB_AppliInput});
        // The callbacks are visited in the order of their registration, so the order of these
        // three calls fixes the order of lines in the expected logs.
        target.view->VOKAXfaceAddCallback(&a, fa.data());
        target.view->VOKAXfaceAddCallback(&b, fb.data());
        target.view->VOKAXfaceAddCallback(&c3, fc.data());
        uint32_t result = 0;
        c.call(target.view->callbackObject(), result);
        EXPECT_EQ(log, c.expected);
        EXPECT_EQ(result, c.expectedResult);
    }
}

// With no registration for VOKA_CB_AppliOutput, the output is sent as text to every string
// registration. Where there is one, as in the fan-out table, the string registrations get nothing.
TEST(VOKABaseCallbacks, OutputWithoutOutputRegistrationBecomesTextForStringRegistrations)
{
    TestTarget target;
    RecordingCallback a("a"), b("b");
    auto const strings = RecordingCallback::flags({VOKA_CB_String});
    target.view->VOKAXfaceAddCallback(&a, strings.data());
    target.view->VOKAXfaceAddCallback(&b, strings.data());
    uint32_t count = 0;
    // The buffer holds five characters and the count is 4, so the text passed on has to be a
    // terminated copy of the first four. Passing the pointer itself would show the X and run past
    // the end of the array.
    char const buffer[] = {'l', 'i', 'n', 'e', 'X'};  // no terminator within the count
    target.view->callbackObject().appliOutput(1, 4, &count, buffer);
    // All four characters count as written, although no output registration took them.
    EXPECT_EQ(count, 4u);
    EXPECT_EQ(a.calls, (std::vector<std::string>{"a: doString line"}));
    EXPECT_EQ(b.calls, (std::vector<std::string>{"b: doString line"}));
}

// A callback changes the list while it is being walked: a removes b, which has not been visited
// yet, and then itself. b must no longer be called, and c must not be skipped because entries
// before it have gone.
TEST(VOKABaseCallbacks, ACallbackMayRemoveRegistrationsWhileTheyAreNotified)
{
    TestTarget target;
    RecordingCallback a("a"), b("b"), c("c");
    auto const modes = RecordingCallback::flags({VOKA_CB_ModeChange});
    for (auto* cb : {&a, &b, &c})
        target.view->VOKAXfaceAddCallback(cb, modes.data());
    a.onModeChange = [&] {
        target.view->VOKAXfaceRemoveCallback(&b);
        target.view->VOKAXfaceRemoveCallback(&a);
    };
    target.view->notifyModeChange(VOKA_EXECMODE_Stop, 0);
    EXPECT_EQ(a.calls.size(), 1u);
    EXPECT_TRUE(b.calls.empty());
    EXPECT_EQ(c.calls.size(), 1u);
    EXPECT_EQ(target.view->callbackObject().getRegistrationCount(), 1u);
    // The second round shows that the removals last: c alone gains a call.
    target.view->notifyModeChange(VOKA_EXECMODE_Stop, 0);
    EXPECT_EQ(c.calls.size(), 2u);
    EXPECT_EQ(a.calls.size(), 1u);
}

// The object answers to its own name with itself and also gives out the registry. The name of the
// view's interface yields null: the request is not passed on to the view.
TEST(VOKABaseCallbacks, CallbackObjectAnswersItsInterfaces)
{
    TestTarget target;
    auto& obj = target.view->callbackObject();
    EXPECT_EQ(obj.ObtainInterface("vexal.VOKACallbackObj2", 0, nullptr), &obj);
    EXPECT_NE(obj.ObtainInterface("vexal.PlexonRegistry", 0, nullptr), nullptr);
    EXPECT_EQ(obj.ObtainInterface("vexal.VOKA2", 0, nullptr), nullptr);
}

// A refresh sent while the engine runs is dropped, not postponed: after the stop the log holds the
// later refresh only.
TEST(VOKABaseRefresh, ReachesCallbacksOnlyWhileStoppedAndNeverNests)
{
    FakeEngine engine;
    TestTarget target(&engine);
    RecordingCallback cb;
    auto const refresh = RecordingCallback::flags({VOKA_CB_Refresh});
    target.view->VOKAXfaceAddCallback(&cb, refresh.data());

    engine.running = true;
    target.port.vokaRefresh(16);
    EXPECT_TRUE(cb.calls.empty());

    engine.running = false;
    // The handler asks for another refresh from inside a refresh. That inner request has to be
    // swallowed, or the handler would call itself without end and the log would show a 32.
    cb.onRefresh = [&](uint32_t) { target.port.vokaRefresh(32); };
    target.port.vokaRefresh(16);
    EXPECT_EQ(cb.calls, (std::vector<std::string>{"cb: refresh 16"}));
}

TEST(VOKABaseParameters, StoreServesTheValuesTheViewWasMadeWith)
{
    TestTarget target;
    // ID and type say what is wanted, the other two members receive the value. The 9 in the last
    // entry proves that the 0 found there later was really stored.
    VOKAParameterValue_t values[3] = {
        {1, VOKA_PARAM_INT, 0, ""}, {2, VOKA_PARAM_STRING, 0, ""}, {3, VOKA_PARAM_BOOL, 9, ""}};
    uint32_t read = 0;
    ASSERT_EQ(target.view->VOKAGetParameterValues(3, &read, values), VOKA_STATUS_OK);
    EXPECT_EQ(read, 3u);
    EXPECT_EQ(values[0].intValue, 0x20);
    EXPECT_STREQ(values[1].stringValue, "given");
    EXPECT_EQ(values[2].intValue, 0);  // "perhaps" is no integer: the default

    // Entries are read in order and reading stops at the first failure. ID 77 is unknown, so the
    // call fails, yet the count tells that one value was read before it.
    VOKAParameterValue_t unknown[2] = {{1, VOKA_PARAM_INT, 0, ""}, {77, VOKA_PARAM_INT, 0, ""}};
    EXPECT_EQ(target.view->VOKAGetParameterValues(2, &read, unknown), VOKA_STATUS_GeneralError);
    EXPECT_EQ(read, 1u);
}

// The listing works on positions that start at 0. Of three parameters, start 1 with 5 desired
// gives 2, and start 3 gives none, both with status OK. The lookup needs the complete name, so
// "enable" does not find "enabled".
TEST(VOKABaseParameters, ListingAndLookup)
{
    TestTarget target;
    VOKAParameterInfo_t infos[4];
    uint32_t count = 99;
    ASSERT_EQ(target.view->VOKAGetParameters(1, 5, &count, infos), VOKA_STATUS_OK);
    ASSERT_EQ(count, 2u);
    EXPECT_STREQ(infos[0].name, "label");
    ASSERT_EQ(target.view->VOKAGetParameters(3, 1, &count, infos), VOKA_STATUS_OK);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(target.view->VOKAGetParameters(0, 1, nullptr, infos), VOKA_STATUS_IllegalArgument);

    VOKAParameterInfo_t info;
    ASSERT_EQ(target.view->VOKAGetParameterInfo("enabled", &info), VOKA_STATUS_OK);
    EXPECT_EQ(info.id, 3u);
    EXPECT_EQ(target.view->VOKAGetParameterInfo("enable", &info), VOKA_STATUS_GeneralError);

    // This view has no parameters to serve and says so with CmdNotSupported, which differs from an
    // empty listing with status OK.
    TestView bare("bare", nullptr);
    EXPECT_EQ(bare.VOKAGetParameters(0, 1, &count, infos), VOKA_STATUS_CmdNotSupported);
    EXPECT_EQ(bare.VOKAGetParameterInfo("x", &info), VOKA_STATUS_CmdNotSupported);
}

// Goes through the ways in which setting parameters fails and checks that none of them sends a
// refresh. The successful call with zero parameters sends none either.
TEST(VOKABaseParameters, SetParametersErrors)
{
    TestTarget target;
    RecordingCallback cb;
    auto const refresh = RecordingCallback::flags({VOKA_CB_Refresh});
    target.view->VOKAXfaceAddCallback(&cb, refresh.data());
    VOKAFactoryErrorMessage_t error;

    // Left over from an earlier use, as it were: a successful call has to reset the code to 0 and
    // set the erroneous ID to 0xFFFFFFFF, which stands for no parameter.
    error.errorCode = 42;
    EXPECT_EQ(target.view->VOKASetParameters(0, nullptr, &error), VOKA_STATUS_OK);
    EXPECT_EQ(error.errorCode, 0u);
    EXPECT_EQ(error.erroneousParameterId, 0xFFFFFFFFu);

    EXPECT_EQ(target.view->VOKASetParameters(1, nullptr, &error), VOKA_STATUS_IllegalArgument);
    EXPECT_EQ(error.errorCode, 11u);
    EXPECT_STREQ(error.errorMessage, "Argument 'params' must not be NULL");

    // 0x4007 is 16391 in decimal, the number that appears in the message.
    VOKAParameterValue_t unknown(0x4007, VOKA_PARAM_INT, 1, "");
    EXPECT_EQ(target.view->VOKASetParameters(1, &unknown, &error), VOKA_STATUS_GeneralError);
    EXPECT_EQ(error.errorCode, 10u);
    // The long runs of blanks belong to the text and are compared literally, so they cannot be
    // tidied up here alone.
    EXPECT_STREQ(error.errorMessage,
                 "Invalid parameter ID 16391 (note that the parameter IDs reported by VOKAFactory::GetParameters()"
                 "                          can not be used for VOKA::VOKASetParameters(), instead the ones "
                 "reported by VOKA::VOKAGetparameters()                          of the same VOKA interface must "
                 "be used)\n");

    // The store refuses every change.
    VOKAParameterValue_t clock(1, VOKA_PARAM_INT, 5, "");
    EXPECT_EQ(target.view->VOKASetParameters(1, &clock, &error), VOKA_STATUS_IllegalArgument);
    // The ID is known but the type is invalid. That gives GeneralError, while a well-typed value
    // for the same ID is refused with IllegalArgument.
    VOKAParameterValue_t odd(1, VOKA_PARAM_INVALID, 5, "");
    EXPECT_EQ(target.view->VOKASetParameters(1, &odd, &error), VOKA_STATUS_GeneralError);
    EXPECT_TRUE(cb.calls.empty());
    EXPECT_EQ(target.view->VOKASetParameters(1, &clock, nullptr), VOKA_STATUS_IllegalArgument);
}

// A SetParameters bound on the port replaces the store's handling completely: ID 99 is accepted
// because the component decides about it.
TEST(VOKABaseParameters, TheComponentsBehavioursTakeOver)
{
    TestTarget target;
    RecordingCallback cb;
    auto const refresh = RecordingCallback::flags({VOKA_CB_Refresh});
    target.view->VOKAXfaceAddCallback(&cb, refresh.data());
    struct Component
    {
        int sets = 0;
        VOKAReturn_t set(uint32_t count, VOKAParameterValue_t*, VOKAFactoryErrorMessage_t*)
        {
            sets += static_cast<int>(count);
            return VOKA_STATUS_OK;
        }
    } component;
    target.port.SetParameters.bindMember<&Component::set>(&component);
    VOKAParameterValue_t value(99, VOKA_PARAM_INT, 1, "");
    VOKAFactoryErrorMessage_t error;
    EXPECT_EQ(target.view->VOKASetParameters(1, &value, &error), VOKA_STATUS_OK);
    EXPECT_EQ(component.sets, 1);
    // The component sends nothing itself. The view follows a successful change with exactly one
    // refresh, whose argument is 8.
    EXPECT_EQ(cb.calls, (std::vector<std::string>{"cb: refresh 8"}));
}

// A value outside the known results is not passed through: it becomes GeneralError and leaves a
// line on stderr. 11 is known and has a status of its own.
TEST(VOKABaseParameters, UnknownAccessResultIsAGeneralError)
{
    // GetCapturedStderr() ends the capture, so the call under test has to stand between the two.
    testing::internal::CaptureStderr();
    EXPECT_EQ(zg::VOKABase::AccessFuncResultToVokaStatus(12), VOKA_STATUS_GeneralError);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "VOKABase::AccessFuncResultToVokaStatus(): unknown AccessFuncResult value '12'\n");
    EXPECT_EQ(zg::VOKABase::AccessFuncResultToVokaStatus(11), VOKA_STATUS_PermissionDenied);
}

// Interfaces are found by name, and the revision is written back only if a pointer for it is
// given. Asking for a newer revision than the one offered yields null and an explanation on
// stderr.
TEST(VOKABaseInterfaces, AnswersVOKAAndReportsTooNewTraceRevisions)
{
    TestTarget target;
    uint32_t revision = 9;
    EXPECT_EQ(target.view->ObtainInterface("vexal.VOKA2", 0, &revision), target.view.get());
    EXPECT_EQ(revision, 0u);
    // The cast selects the Plexon base of the view, whose address can differ from that of the view
    // when a class has several bases.
    EXPECT_EQ(target.view->ObtainInterface("vexal.Plexon", 0, nullptr), static_cast<Plexon*>(target.view.get()));
    testing::internal::CaptureStderr();
    EXPECT_EQ(target.view->ObtainInterface("ComponentTraceInterface1", 3, nullptr), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Error: Newer revision '3' of interface 'ComponentTraceInterface1' requested than available (2).\n"
              "You need a newer release of the model to work with this trace plugin.\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(target.view->ObtainInterface("SystemTraceInterface1", 1, nullptr), nullptr);
    // The revision on offer here is 0, so a request for 1 is already too new; only that number is
    // looked up in the message.
    EXPECT_NE(testing::internal::GetCapturedStderr().find("(0)"), std::string::npos);
}

// One trace object is reachable under two names, which carry their own revisions: 2 for
// ComponentTraceInterface1 and 0 for zg.ComponentTrace.
TEST(VOKABaseInterfaces, RegistersItsComponentTrace)
{
    TestTarget target;
    zg::ComponentTrace* trace = &target.view->getComponentTrace();
    uint32_t revision = 9;
    EXPECT_EQ(target.view->ObtainInterface("ComponentTraceInterface1", 2, &revision), trace);
    EXPECT_EQ(revision, 2u);
    // A request for an older revision is served by the same object; only newer ones are refused.
    EXPECT_EQ(target.view->ObtainInterface("ComponentTraceInterface1", 0, nullptr), trace);
    EXPECT_EQ(target.view->ObtainInterface("zg.ComponentTrace", 0, &revision), trace);
    EXPECT_EQ(revision, 0u);
    // The trace knows its view: other interfaces come from the view, and
    // bypass lines name the view's instance.
    EXPECT_EQ(trace->ObtainInterface("vexal.VOKA2", 0, nullptr), target.view.get());
    zg::EventSource<> source("TICK", "");
    trace->addTraceSource(&source);
    EXPECT_EQ(source.getFullName(0), "top.target.TICK");
    EXPECT_EQ(trace->GetTraceSource("TICK"), &source);
}

// Joins two children to a parent that has one group and one memory space of its own. The parent's
// entries come first, then those of a, then those of b, all under numbers of the parent. Reads and
// writes have to find the way back to the owning child.
TEST(VOKABaseMerge, SubcomponentRegistersAndMemoryAppearInTheParent)
{
    TestTarget childA, childB;
    TestView parent("top", nullptr);
    parent.AddMemorySpace("OWN", "", 1, 8, 0xFF, false, 0, 0, 0, 0);
    uint32_t own = 7;
    parent.addRegisterWithFunctions("OWN", "Own", 1, 32, 0, "own register", 0, {}, {}, &own, false, false, nullptr, 0,
                                    nullptr, false, false, {}, {}, {}, {}, 0xFFFFFFFFu, 0, 0, 0, false, false);
    parent.addSubcomponentView("top.sys.a", childA.view.get());
    parent.addSubcomponentView("top.sys.b", childB.view.get());
    // The parent is listed among its own subcomponents as well. It must be skipped: the counts
    // below are 1 + 3 + 3, with nothing of the parent counted twice.
    parent.addSubcomponentView("top", &parent);
    // Comes after all children are added; the queries that follow see the merged registers and
    // memory.
    parent.markSubcomponentsPending();

    VOKATargetFeatures_t features;
    ASSERT_EQ(parent.VOKAXfaceGetFeatures(&features), VOKA_STATUS_OK);
    EXPECT_EQ(features.nrRegisterGroups, 1u + 3u + 3u);
    EXPECT_EQ(features.nrMemSpaces, 1u + 3u + 3u);

    // There is room for one more than the seven expected, so a surplus group would show up in the
    // count.
    VOKARegGroup_t groups[8];
    uint32_t count = 0;
    ASSERT_EQ(parent.VOKARegGetGroups(0, 8, &count, groups), VOKA_STATUS_OK);
    ASSERT_EQ(count, 7u);
    EXPECT_STREQ(groups[0].name, "Own");
    EXPECT_EQ(groups[1].groupID, 1u);
    EXPECT_STREQ(groups[1].name, "a.Core");  // the shared "sys." is cut
    EXPECT_STREQ(groups[4].description, "b.Core");

    // Wide group of child a: R96, R128, CTRL; merged register numbers follow the own one.
    VOKARegInfo_t infos[4];
    // Asks for group 2, a's Wide, from position 1 with two entries: R96 is skipped, R128 and CTRL
    // are returned.
    ASSERT_EQ(parent.VOKARegGetMap(2, 1, 2, &count, infos), VOKA_STATUS_OK);
    ASSERT_EQ(count, 2u);
    EXPECT_STREQ(infos[0].name, "R128");
    // The number is taken from the listing, because merging renumbers the registers and the
    // child's own reg::R128 does not apply in the parent.
    uint32_t const r128 = infos[0].regNumber;
    VOKAReg_t record = TestTarget::regRecord(r128);
    uint32_t read = 0;
    ASSERT_EQ(parent.VOKARegRead(1, &record, &read, false), VOKA_STATUS_OK);
    EXPECT_EQ(read, 1u);
    // The record has to come back under the parent's number, even though the child knows the
    // register by another one.
    EXPECT_EQ(record.regNumber, r128);
    EXPECT_EQ(TestTarget::high64(record), 0xFEDCBA9876543210ull);

    // Writes travel the same way; CTRL's fields keep their offset from CTRL.
    VOKAReg_t write = TestTarget::regRecord(r128, 0, 1, 2);
    uint32_t written = 0;
    ASSERT_EQ(parent.VOKARegWrite(1, &write, &written, false), VOKA_STATUS_OK);
    EXPECT_EQ(written, 1u);
    EXPECT_EQ(childA.wide128[1], 2u);
    // Numbers run on without a gap in listing order, so CTRL, listed right after R128, is r128 +
    // 1.
    uint32_t const ctrl = r128 + 1;
    uint32_t components[4];
    ASSERT_EQ(parent.VOKARegGetCompound(ctrl, 0, 4, &count, components), VOKA_STATUS_OK);
    ASSERT_EQ(count, 2u);
    // The components are reported in parent numbers. Their distance to CTRL equals the one in the
    // child, which holds as long as a child's registers are shifted as one block.
    EXPECT_EQ(components[0] - ctrl, uint32_t{reg::EN - reg::CTRL});

    VOKAMemSpaceInfo_t spaces[8];
    ASSERT_EQ(parent.VOKAMemGetSpaces(0, 8, &count, spaces), VOKA_STATUS_OK);
    ASSERT_EQ(count, 7u);
    // Memory names keep the "sys." that group names lose: of the path top.sys.b only the parent's
    // own part is cut.
    EXPECT_STREQ(spaces[4].memSpaceName, "sys.b.RAM");
    EXPECT_EQ(spaces[4].memSpaceId, 4u);
    childB.ram[3] = 0x5A;
    uint8_t byte = 0;
    // Space 4 of the parent is b's RAM, after one own space and three of a, so address 3 has to
    // read the byte put straight into childB.ram[3].
    ASSERT_EQ(parent.VOKAMemRead(TestTarget::at(4, 3), 1, 1, &byte, &read, false), VOKA_STATUS_OK);
    EXPECT_EQ(byte, 0x5A);
    byte = 0x77;
    // Space 1 is the first one behind the parent's own, a's RAM, hence the check on childA.ram[5].
    ASSERT_EQ(parent.VOKAMemWrite(TestTarget::at(1, 5), 1, 1, &byte, &read, false), VOKA_STATUS_OK);
    EXPECT_EQ(childA.ram[5], 0x77);
}

}  // namespace
