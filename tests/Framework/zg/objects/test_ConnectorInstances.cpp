/*
 * Checks that the same calling rules hold for many connector signatures, then tests how arguments
 * travel and how member functions are bound. Each row of a catalogue pairs a connector type with
 * sample arguments and, unless it returns void, two results and its zero value. A typed fixture
 * links two such connectors, works out which end implements and which calls, and runs every rule
 * for every listed row. The separate tests afterwards use small recording implementations to show
 * that values are copied per implementation, references are shared, and indexed or base-class
 * members reach the right object.
 */
#include "Framework/zg/objects/ConnectorInstances.h"
#include "Framework/zg/objects/IndexedPortBehaviour.h"
#include "Framework/zg/objects/MemberFunction.h"

#include "tests/support/PortInspection.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <ostream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

// Records and enumerations shaped like those of the bus, card and signal
// protocols, which belong to other libraries.
namespace {

struct TxResult
{
    unsigned value;  // 1 is success
    bool operator==(TxResult const& other) const { return value == other.value; }
};

struct ReadTransaction
{
    unsigned long long address;
    unsigned data[4];
};

struct RemapRequest
{
    std::vector<std::string> seen;
};

struct Request
{
    int hits;
};

enum ErrorResponse
{
    NoError = 0,
    Retry = 1,
    Abort = 2
};
enum SignalState
{
    // Zero is a real state here, so an unanswered call on such a connector gives Set. StateRow
    // uses Set as its first result too, and only its second result, Clear, can be told from zero.
    Set = 0,
    Clear = 1
};
enum AccessType
{
    ReadAccess = 0,
    WriteAccess = 1
};
enum MmcCommand
{
    Cmd0 = 0,
    Cmd17 = 17
};

// A record whose default value is the success value: its zero must be spelled.
struct Status
{
    // Because of this initialiser a default-made Status holds 1, so default construction cannot
    // serve as the zero value of a call.
    unsigned value = 1;
    bool operator==(Status const& other) const { return value == other.value; }
};

}  // namespace

// Has to stand outside the unnamed namespace, because a specialisation may only be declared in a
// namespace that encloses its template; that is why the namespace closes before it and opens again
// after it. It must also come before the first use that would instantiate the general template for
// Status.
template <>
struct zg::ZeroResult<Status>
{
    static Status value() { return Status{0}; }
};

namespace {

// The samples live at namespace scope, so that the pointers and references in a row's arguments
// stay valid whenever the row is used.
unsigned long long someWord = 77;
unsigned char someBytes[4] = {1, 2, 3, 4};
Request someRequest{0};
zg::Port somePort;
zg::Port otherPort;
std::ostringstream someStream;
std::vector<int> someList;
RemapRequest someRemap;

// One row of the catalogue: the connector, sample arguments and two results
// that differ from each other and, where the type allows, from zero.
template <class Connector>
struct Row
{
    using C = Connector;
};

// Left undefined, so that anything but a function type fails to compile; the specialisation below
// picks the result type out of a signature.
template <class F>
struct ResultOf;
template <class R, class... Args>
struct ResultOf<R(Args...)>
{
    using Type = R;
};

// Arguments come last as the variadic part for a reason: braces do not protect commas in a macro
// call, so an initialiser such as ReadTransaction{0x1000, {1, 2, 3, 4}} is split and has to be
// pasted together again. In args, make_tuple turns std::ref into a true reference and copies
// everything else; with no arguments it gives an empty tuple.
#define ROW(NAME, CONNECTOR, ONE, TWO, ZERO, ...)                                                                      \
    struct NAME : Row<CONNECTOR>                                                                                       \
    {                                                                                                                  \
        static auto one() { return ONE; }                                                                              \
        static auto two() { return TWO; }                                                                              \
        static auto zero() { return ZERO; }                                                                            \
        static auto args() { return std::make_tuple(__VA_ARGS__); }                                                    \
    };

using ULL = unsigned long long;
// The results follow the type name in the order one, two, zero. Here they are 2, 1 and 0, so a
// result that is lost, or taken from the wrong implementation, shows up. CountRow uses 1 shifted
// by 40 as its second result, which would become 0 if it were cut to 32 bits.
ROW(ReadRow, zg::SlaveConnector<TxResult(ReadTransaction)>, TxResult{2}, TxResult{1}, TxResult{0},
    ReadTransaction{0x1000, {1, 2, 3, 4}})
ROW(RequestRow, zg::SlaveConnector<TxResult(Request*)>, TxResult{3}, TxResult{1}, TxResult{0}, &someRequest)
ROW(StatusRow, zg::SlaveConnector<Status(unsigned)>, Status{5}, Status{1}, Status{0}, 3u)
ROW(RemapRow, zg::SlaveConnector<unsigned(RemapRequest&)>, 4u, 9u, 0u, std::ref(someRemap))
ROW(ErrorRow, zg::SlaveConnector<ErrorResponse(unsigned, void*, Request*)>, Retry, Abort, NoError, 1u,
    static_cast<void*>(nullptr), &someRequest)
ROW(NodeListRow, zg::MasterConnector<bool(std::vector<int>&, std::vector<int>&)>, false, true, false,
    std::ref(someList), std::ref(someList))
ROW(HandleRow, zg::MasterConnector<void*()>, static_cast<void*>(&someWord), static_cast<void*>(someBytes),
    static_cast<void*>(nullptr))
ROW(RegionRow, zg::SlaveConnector<bool(unsigned, Request*)>, false, true, false, 2u, &someRequest)
ROW(DmiRow, zg::SlaveConnector<unsigned char*(ULL, ULL*)>, someBytes, someBytes + 1,
    static_cast<unsigned char*>(nullptr), ULL(0x40), &someWord)
ROW(ConstDmiRow, zg::SlaveConnector<unsigned char const*(ULL, ULL*)>, static_cast<unsigned char const*>(someBytes),
    static_cast<unsigned char const*>(someBytes + 2), static_cast<unsigned char const*>(nullptr), ULL(0x40), &someWord)
ROW(PortRow, zg::SlaveConnector<zg::Port*()>, &somePort, &otherPort, static_cast<zg::Port*>(nullptr))
ROW(PortRangeRow, zg::SlaveConnector<zg::Port*(ULL, ULL, ULL, ULL)>, &somePort, &otherPort,
    static_cast<zg::Port*>(nullptr), ULL(1), ULL(2), ULL(3), ULL(4))
ROW(TimerRow, zg::SlaveConnector<bool()>, false, true, false)
ROW(CountRow, zg::MasterConnector<ULL()>, ULL(5), ULL(1) << 40, ULL(0))
ROW(TimerCountRow, zg::SlaveConnector<unsigned()>, 6u, 7u, 0u)
ROW(CardCommandRow, zg::SlaveConnector<char const*(MmcCommand)>, "one", "two", static_cast<char const*>(nullptr), Cmd17)
ROW(CardResponseRow, zg::SlaveConnector<ErrorResponse(MmcCommand, unsigned, void*)>, Abort, Retry, NoError, Cmd0, 8u,
    static_cast<void*>(someBytes))
ROW(CardBlockRow, zg::MasterConnector<bool(unsigned char const*, unsigned)>, false, true, false,
    static_cast<unsigned char const*>(someBytes), 4u)
ROW(RateRow, zg::PeerConnector<double()>, 1.5, 2.5, 0.0)
ROW(SourceRow, zg::PeerConnector<Request*()>, &someRequest, &someRequest + 1, static_cast<Request*>(nullptr))
ROW(PeerCountRow, zg::PeerConnector<ULL()>, ULL(3), ULL(4), ULL(0))
ROW(ValueStateRow, zg::PeerConnector<unsigned()>, 8u, 9u, 0u)
ROW(StateRow, zg::PeerConnector<SignalState()>, Set, Clear, Set)
ROW(SerialRow, zg::PeerConnector<unsigned char()>, static_cast<unsigned char>(0x41), static_cast<unsigned char>(0x42),
    static_cast<unsigned char>(0))
ROW(Serial16Row, zg::PeerConnector<unsigned short()>, static_cast<unsigned short>(0x4141),
    static_cast<unsigned short>(0x4242), static_cast<unsigned short>(0))

// Rows without a result: the calls are counted instead.
#define VOID_ROW(NAME, CONNECTOR, ...)                                                                                 \
    struct NAME : Row<CONNECTOR>                                                                                       \
    {                                                                                                                  \
        static auto args() { return std::make_tuple(__VA_ARGS__); }                                                    \
    };

VOID_ROW(NotifyRow, zg::SlaveConnector<void()>)
VOID_ROW(VisitorRow, zg::SlaveConnector<void(Request*)>, &someRequest)
VOID_ROW(RangeRow, zg::MasterConnector<void(ULL, ULL)>, ULL(0), ULL(0x1000))
VOID_ROW(RatePeerRow, zg::PeerConnector<void(ULL, ULL)>, ULL(100), ULL(3))
VOID_ROW(DumpRow, zg::MasterConnector<void(std::ostream&, std::string const&)>, std::ref(someStream),
         std::string("prefix"))
VOID_ROW(SnoopRow, zg::MasterConnector<void(Request*, bool)>, &someRequest, true)
VOID_ROW(LoadRow, zg::SlaveConnector<void(ULL, ULL, unsigned char const*)>, ULL(0), ULL(4),
         static_cast<unsigned char const*>(someBytes))
VOID_ROW(FiveRow, zg::SlaveConnector<void(ULL, ULL, unsigned char*, double, double)>, ULL(0), ULL(4), someBytes, 0.5,
         0.25)
VOID_ROW(AccessRow, zg::SlaveConnector<void(ULL, ULL, AccessType, AccessType)>, ULL(0), ULL(4), ReadAccess, WriteAccess)
VOID_ROW(PortArgRow, zg::SlaveConnector<void(zg::Port*)>, &somePort)
VOID_ROW(SignalRow, zg::PeerConnector<void(SignalState)>, Clear)
VOID_ROW(ValueRow, zg::PeerConnector<void(unsigned)>, 5u)
VOID_ROW(Value64Row, zg::PeerConnector<void(ULL)>, ULL(5) << 33)
VOID_ROW(RateControlRow, zg::PeerConnector<void(unsigned, unsigned)>, 1u, 2u)
VOID_ROW(ByteRow, zg::PeerConnector<void(unsigned char)>, static_cast<unsigned char>(7))
VOID_ROW(CounterEnableRow, zg::SlaveConnector<void(bool)>, true)

template <class C>
struct Call;

// Implementation N counts its calls in the context and answers result N.
template <class R, class... Args>
struct Call<R(Args...)>
{
    // The context is the test's counter and the arguments are ignored, so one template fits every
    // signature. Void rows have no one or two, hence the compile-time branch; the casts to R give
    // both alternatives the same type.
    template <class RowT, int N>
    static R implementation(void* context, Args...)
    {
        ++*static_cast<int*>(context);
        if constexpr (!std::is_void_v<R>)
            return N == 1 ? R(RowT::one()) : R(RowT::two());
    }
};

template <class RowT>
class ConnectorRulesTest : public testing::Test
{
protected:
    using C = typename RowT::C;
    using Signature = typename C::Signature;
    using R = typename ResultOf<Signature>::Type;

    // The side that implements and the side that calls: a slave behaviour is
    // implemented at the target, a master behaviour at the source.
    ConnectorRulesTest()
    {
        // The names make the caller recognisable in the dump that an unanswered call prints.
        a.setName("a");
        b.setName("b");
        a.connect(&b);
        // Null for peer connectors, which have no direction. They then take the slave arrangement,
        // with b implementing and a calling, which works because a peer call reaches the whole
        // group.
        zg::DirectedConnectorBase* directed = a.asDirectedConnector();
        bool const implementedAtSource =
            directed != nullptr && directed->getDirection() == zg::DirectedConnectorBase::Master;
        implementer = implementedAtSource ? &a : &b;
        caller = implementedAtSource ? &b : &a;
    }

    // Spreads the row's tuple over the caller's parameters. The tuple is made anew for each call,
    // so by-value samples start unchanged, while references lead to the shared objects.
    R call() { return std::apply(*caller, RowT::args()); }

    template <int N>
    void bindImplementation(int* calls)
    {
        implementer->bind(calls, &Call<Signature>::template implementation<RowT, N>);
    }

    C a;
    C b;
    C* implementer;
    C* caller;
};

using Rows =
    testing::Types<ReadRow, RequestRow, StatusRow, RemapRow, ErrorRow, NodeListRow, HandleRow, RegionRow, DmiRow,
                   ConstDmiRow, PortRow, PortRangeRow, TimerRow, CountRow, TimerCountRow, CardCommandRow,
                   CardResponseRow, CardBlockRow, RateRow, SourceRow, PeerCountRow, ValueStateRow, StateRow, SerialRow,
                   Serial16Row, NotifyRow, VisitorRow, RangeRow, RatePeerRow, DumpRow, SnoopRow, LoadRow, FiveRow,
                   AccessRow, PortArgRow, SignalRow, ValueRow, Value64Row, RateControlRow, ByteRow, CounterEnableRow>;
// A row takes part only if it is in this list; defining it with a macro above is not enough.
TYPED_TEST_SUITE(ConnectorRulesTest, Rows);

// The connectors are linked but nothing is bound, so the call ends in the report. The void rows
// only need to return; the others must give the row's own zero, for StatusRow a Status of 0 and
// not its default of 1.
TYPED_TEST(ConnectorRulesTest, UnansweredCallReportsAndGivesTheZeroValue)
{
    zg_test::Output const report = zg_test::captured([this] {
        if constexpr (std::is_void_v<typename TestFixture::R>) {
            this->call();
        } else {
            auto const result = this->call();
            EXPECT_TRUE(result == TypeParam::zero());
        }
    });
    std::string const& dump = report.out;
    EXPECT_EQ(report.err, "*** Call to undefined behaviour:\n");
    // The name is a single letter, so the blank before it and the start of the address after it
    // are part of the search; otherwise any such letter in the dump would match.
    EXPECT_NE(dump.find(" " + this->caller->getName() + "(0x"), std::string::npos) << dump;
}

TYPED_TEST(ConnectorRulesTest, OneImplementationIsCalledDirectly)
{
    int calls = 0;
    this->template bindImplementation<1>(&calls);
    // Two rounds, because the first call chooses and the second uses the choice. Both must run the
    // implementation, and the thunk's context must then be the counter itself, with no step
    // between.
    for (int i = 0; i < 2; ++i) {
        if constexpr (std::is_void_v<typename TestFixture::R>)
            this->call();
        else
            EXPECT_TRUE(this->call() == TypeParam::one());
    }
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(this->caller->getThunkContext(), &calls);
}

TYPED_TEST(ConnectorRulesTest, MulticastCallsEachOnceAndGivesTheLastResult)
{
    int first = 0;
    int second = 0;
    // Implementation 2 is bound first, so that the expected result one can only come from the last
    // binding.
    this->template bindImplementation<2>(&first);
    this->template bindImplementation<1>(&second);
    if constexpr (std::is_void_v<typename TestFixture::R>)
        this->call();
    else
        EXPECT_TRUE(this->call() == TypeParam::one());
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);

    int third = 0;
    // The third binding turns the expected result round from one to two, which shows that the
    // earlier choice was given up. The counters then stand at 2, 2 and 1, and their sum is 5.
    this->template bindImplementation<2>(&third);
    if constexpr (!std::is_void_v<typename TestFixture::R>)
        EXPECT_TRUE(this->call() == TypeParam::two());
    else
        this->call();
    EXPECT_EQ(first + second + third, 5);
}

// Copying, sharing and indexing rules.

TxResult scribble(void* context, ReadTransaction transaction)
{
    auto* seen = static_cast<std::vector<unsigned long long>*>(context);
    seen->push_back(transaction.address);
    seen->push_back(transaction.data[0]);
    transaction.address = 0xdead;
    transaction.data[0] = 99;
    return TxResult{static_cast<unsigned>(seen->size())};
}

TEST(ConnectorArgumentTest, RecordsByValueReachEachImplementationUnchanged)
{
    using ReadBehaviour = zg::SlaveConnector<TxResult(ReadTransaction)>;
    ReadTransaction const sent{0x2000, {7, 0, 0, 0}};
    // One binding is called directly, while two or three go through a multicast; the copying rule
    // has to hold on both paths.
    for (int bindings = 1; bindings <= 3; ++bindings) {
        SCOPED_TRACE(bindings);
        ReadBehaviour caller;
        ReadBehaviour target;
        caller.connect(&target);
        // Sized before the addresses are handed out as contexts. The vector must not grow
        // afterwards, or the bound pointers would dangle.
        std::vector<std::vector<unsigned long long>> seen(bindings);
        for (auto& list : seen)
            target.bind(&list, &scribble);
        ReadTransaction transaction = sent;
        // The first call runs resolve-and-call, the second the chosen thunk.
        for (int round = 0; round < 2; ++round) {
            TxResult const result = caller(transaction);
            // Each implementation has its own list, so the last one answers 2 in the first round
            // and 4 in the second, however many are bound. The caller's record must also be
            // untouched after every call.
            EXPECT_EQ(result.value, 2u * (round + 1));
            EXPECT_EQ(transaction.address, 0x2000u);
            EXPECT_EQ(transaction.data[0], 7u);
        }
        for (auto const& list : seen)
            EXPECT_EQ(list, (std::vector<unsigned long long>{0x2000, 7, 0x2000, 7}));
    }
}

// Builds its entry from the previous one, so the text itself shows whether implementations see
// each other's changes. The first writes "first after -" and returns 1; the second finds that
// entry, writes "second after first after -" and returns 2.
unsigned remapStep(void* context, RemapRequest& request)
{
    std::string const name = static_cast<char const*>(context);
    std::string const before = request.seen.empty() ? "-" : request.seen.back();
    request.seen.push_back(name + " after " + before);
    return static_cast<unsigned>(request.seen.size());
}

TEST(ConnectorArgumentTest, ReferencesAndPointersReachEveryImplementationAsOneObject)
{
    zg::SlaveConnector<unsigned(RemapRequest&)> caller;
    zg::SlaveConnector<unsigned(RemapRequest&)> target;
    caller.connect(&target);
    // Writable arrays, because a context is a plain void pointer and a string literal would not
    // convert to it.
    char first[] = "first";
    char second[] = "second";
    target.bind(first, &remapStep);
    target.bind(second, &remapStep);
    RemapRequest request;
    EXPECT_EQ(caller(request), 2u);
    EXPECT_EQ(request.seen, (std::vector<std::string>{"first after -", "second after first after -"}));

    zg::PeerConnector<void(Request*)> a;
    zg::PeerConnector<void(Request*)> b;
    a.connect(&b);
    // The lambda captures nothing and so converts to the plain function pointer that bind takes.
    // It ignores its context, which is why null will do for both peers; calling b raises the one
    // shared object to 2 hits.
    auto hit = [](void*, Request* r) { ++r->hits; };
    a.bind(nullptr, hit);
    b.bind(nullptr, hit);
    Request shared{0};
    b(&shared);
    EXPECT_EQ(shared.hits, 2);
}

TEST(ConnectorArgumentTest, SpecialisedZeroIsWhatAMulticastStartsFrom)
{
    zg::SlaveConnector<Status()> connector;
    // Nothing is bound, so this is the unanswered call: its result comes from the specialised
    // ZeroResult and is 0. The capture keeps the expected report out of the test output.
    zg_test::captured([&] { EXPECT_EQ(connector().value, 0u); });
}

class InterruptRouter
{
public:
    virtual ~InterruptRouter() = default;
    std::vector<std::pair<int, unsigned>> raised;
    void onInterrupt(int index, unsigned level) { raised.emplace_back(index, level); }
    unsigned level(int index, unsigned scale) const { return static_cast<unsigned>(index) * scale; }
};

// Has a virtual function and a field, so it takes up room at the front of Platform and the router
// part behind it starts at another address.
class Named
{
public:
    virtual ~Named() = default;
    int tag = 0;
};

// The router is the second base, so binding its members must adjust the object.
class Platform : public Named, public InterruptRouter
{};

TEST(IndexedPortBehaviourTest, EachElementCallsTheMemberWithItsIndex)
{
    Platform platform;
    zg::SlaveConnector<void(unsigned)> inputs[4];
    zg::SlaveConnector<void(unsigned)> drivers[4];
    for (int i = 0; i < 4; ++i) {
        // The index is fixed when binding and passed as the member's first argument; the call
        // supplies the rest. So drivers[2](1) arrives as onInterrupt(2, 1), and one object can
        // serve a whole array of inputs.
        zg::bindIndexedPortBehaviour<&InterruptRouter::onInterrupt>(inputs[i], i, &platform);
        drivers[i].connect(&inputs[i]);
    }
    drivers[2](1);
    drivers[0](0);
    drivers[3](1);
    EXPECT_EQ(platform.raised, (std::vector<std::pair<int, unsigned>>{{2, 1}, {0, 0}, {3, 1}}));

    // The index is part of what identifies the binding: asking input 2 to drop index 1 changes
    // nothing, and only index 2 removes it. The driver has no implementation left then either, as
    // its only one was at the input.
    zg::unbindIndexedPortBehaviour<&InterruptRouter::onInterrupt>(inputs[2], 1, &platform);
    EXPECT_FALSE(inputs[2].isUnbound());
    zg::unbindIndexedPortBehaviour<&InterruptRouter::onInterrupt>(inputs[2], 2, &platform);
    EXPECT_TRUE(inputs[2].isUnbound());
    EXPECT_TRUE(drivers[2].isUnbound());

    zg::SlaveConnector<unsigned(unsigned)> levels;
    // Covers a const member with a result: index 7 times scale 3 gives 21.
    zg::bindIndexedPortBehaviour<&InterruptRouter::level>(levels, 7, &platform);
    EXPECT_EQ(levels(3), 21u);
}

TEST(MemberFunctionTest, BoundCallbackCallsTheMemberOnTheAdjustedObject)
{
    Platform platform;
    auto callback = zg::bindMemberFunction<&InterruptRouter::onInterrupt>(&platform);
    // The stored context is the router part of the platform, not its start. The function receives
    // an untyped pointer, so the adjustment must be made while the type is still known, at binding
    // time.
    EXPECT_EQ(callback.context, static_cast<InterruptRouter*>(&platform));
    EXPECT_NE(callback.context, static_cast<void*>(static_cast<Named*>(&platform)));
    callback(5, 1);
    EXPECT_EQ(platform.raised, (std::vector<std::pair<int, unsigned>>{{5, 1}}));

    zg::SlaveConnector<void(int, unsigned)> connector;
    // The same member is bound twice, once through the ready callback and once directly, and both
    // run: one earlier entry plus two makes 3. The two removals below undo them, one by member and
    // one by the callback's context and function.
    connector.bind(callback);
    connector.bindMember<&InterruptRouter::onInterrupt>(&platform);
    connector(6, 0);
    EXPECT_EQ(platform.raised.size(), 3u);
    connector.unbindMember<&InterruptRouter::onInterrupt>(&platform);
    connector.unbind(callback.context, callback.function);
    EXPECT_TRUE(connector.isUnbound());
}

}  // namespace
