#include "Framework/trace/sources/ListenerList.h"
#include "Framework/trace/sources/WalkSafeVector.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace listener_list_test {

using zg::ListenerList;
using zg::ListenerListOwner;

// What a listener does when told a given value: remove a listener, add one,
// or set the owner to another value (a nested walk).
struct Action
{
    enum Kind
    {
        kNone,
        kRemove,
        kAdd,
        kSet,
    };
    char listener;  // who acts
    uint8_t onValue;
    Kind kind;
    char target;  // listener removed or added
    uint8_t setTo;
};

struct WalkCase
{
    char const* title;
    std::string listeners;  // names, in the order they are added
    std::vector<Action> actions;
    std::string visited;  // name and value of every call, in order
    std::string after;    // names in slot order after the walk
};

class Recorder final : public ListenerList::Listener
{
public:
    Recorder(char name, std::function<void(char, uint8_t)> onChange) : name_(name), onChange_(std::move(onChange)) {}
    void valueChanged(uint8_t value) override { onChange_(name_, value); }
    void ownerGoingAway() override { onChange_(name_, 0xFF); }
    char name() const { return name_; }

private:
    char name_;
    std::function<void(char, uint8_t)> onChange_;
};

void PrintTo(WalkCase const& c, std::ostream* os)
{
    *os << c.title;
}

class ListenerListWalk : public ::testing::TestWithParam<WalkCase>
{
protected:
    Recorder* listener(char name)
    {
        for (auto const& recorder : recorders_)
            if (recorder->name() == name)
                return recorder.get();
        recorders_.push_back(std::make_unique<Recorder>(name, [this](char who, uint8_t value) { told(who, value); }));
        return recorders_.back().get();
    }

    void told(char who, uint8_t value)
    {
        visited_ += who;
        visited_ += static_cast<char>('0' + value);
        for (Action const& action : GetParam().actions) {
            if (action.listener != who || action.onValue != value)
                continue;
            if (action.kind == Action::kRemove)
                owner_.listeners().remove(listener(action.target));
            else if (action.kind == Action::kAdd)
                owner_.listeners().add(listener(action.target));
            else if (action.kind == Action::kSet)
                owner_.set(action.setTo);
        }
    }

    std::string contents()
    {
        std::string names;
        ListenerList& list = owner_.listeners();
        for (std::size_t i = 0; i < list.size(); ++i)
            names += list.at(i) != nullptr ? static_cast<Recorder*>(list.at(i))->name() : '_';
        return names;
    }

    // The owner tells the listeners when it dies: it goes before them and
    // before the log they write to.
    std::vector<std::unique_ptr<Recorder>> recorders_;
    std::string visited_;
    ListenerListOwner owner_;
};

TEST_P(ListenerListWalk, WalkAndChange)
{
    for (char name : GetParam().listeners)
        owner_.listeners().add(listener(name));
    owner_.set(1);
    EXPECT_EQ(GetParam().visited, visited_);
    EXPECT_EQ(GetParam().after, contents());
    EXPECT_FALSE(owner_.listeners().isWalked());
}

WalkCase const kWalkCases[] = {
    {"RemoveSelf", "ABCD", {{'B', 1, Action::kRemove, 'B', 0}}, "A1B1C1D1", "ADC"},
    {"RemoveLater", "ABCD", {{'A', 1, Action::kRemove, 'C', 0}}, "A1B1D1", "ABD"},
    {"RemoveEarlier", "ABCD", {{'C', 1, Action::kRemove, 'A', 0}}, "A1B1C1D1", "DBC"},
    {"RemoveLast", "ABCD", {{'B', 1, Action::kRemove, 'D', 0}}, "A1B1C1", "ABC"},
    {"RemoveTrailingRunOfHoles",
     "ABCD",
     {{'A', 1, Action::kRemove, 'C', 0}, {'B', 1, Action::kRemove, 'D', 0}},
     "A1B1",
     "AB"},
    {"AddDuringWalkIsVisited", "ABCD", {{'B', 1, Action::kAdd, 'E', 0}}, "A1B1C1D1E1", "ABCDE"},
    // The removed last slot stays a hole, so the new listener lands after the
    // walk's position instead of on it.
    {"LastRemovesItselfAndAddsAnother",
     "ABCD",
     {{'D', 1, Action::kRemove, 'D', 0}, {'D', 1, Action::kAdd, 'E', 0}},
     "A1B1C1D1E1",
     "ABCE"},
    {"LastInOverflowRemovesItselfAndAddsAnother",
     "ABCDEF",
     {{'F', 1, Action::kRemove, 'F', 0}, {'F', 1, Action::kAdd, 'G', 0}},
     "A1B1C1D1E1F1G1",
     "ABCDEG"},
    // The inner walk must not close A's hole: moving D forward would make the
    // outer walk end before it reaches D.
    {"NestedWalkLeavesHolesToTheOutermost",
     "ABCD",
     {{'C', 1, Action::kSet, 0, 2}, {'A', 2, Action::kRemove, 'A', 0}},
     "A1B1C1A2B2C2D2D1",
     "DBC"},
    {"OverflowRemoveInOverflow", "ABCDEF", {{'B', 1, Action::kRemove, 'E', 0}}, "A1B1C1D1F1", "ABCDF"},
    {"OverflowRemoveInline", "ABCDEF", {{'F', 1, Action::kRemove, 'A', 0}}, "A1B1C1D1E1F1", "FBCDE"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ListenerListWalk, ::testing::ValuesIn(kWalkCases),
                         [](::testing::TestParamInfo<WalkCase> const& info) { return std::string(info.param.title); });

TEST(ListenerList, RemoveOutsideAWalkMovesTheLastListenerIntoTheGap)
{
    std::vector<std::unique_ptr<Recorder>> recorders;
    ListenerList list;
    for (char name : std::string("ABCDEF")) {
        recorders.push_back(std::make_unique<Recorder>(name, [](char, uint8_t) {}));
        list.add(recorders.back().get());
    }
    list.remove(recorders[1].get());  // B: F takes its slot
    list.remove(recorders[5].get());  // F, now in slot 1: E takes it
    list.remove(recorders[1].get());  // B again: not there, nothing changes
    std::string names;
    for (std::size_t i = 0; i < list.size(); ++i)
        names += static_cast<Recorder*>(list.at(i))->name();
    EXPECT_EQ("AECD", names);
}

TEST(ListenerListOwner, TellsOnlyChangesAndItsEnd)
{
    std::string log;
    Recorder a('A', [&log](char who, uint8_t value) { log += who + std::to_string(value) + " "; });
    Recorder b('B', [&log](char who, uint8_t value) { log += who + std::to_string(value) + " "; });
    {
        ListenerListOwner owner;
        owner.listeners().add(&a);
        owner.listeners().add(&b);
        owner.set(0);
        owner.set(3);
        owner.set(3);
        owner.set(0);
    }
    EXPECT_EQ("A3 B3 A0 B0 A255 B255 ", log);
}

// WalkSafeVector: the same walk-and-change cases, order kept.
struct VectorCase
{
    char const* title;
    // Runs on each visit of `entry` during the first walk.
    std::function<void(zg::WalkSafeVector<int>&, int entry)> onVisit;
    std::string visited;
    std::string after;
};

void PrintTo(VectorCase const& c, std::ostream* os)
{
    *os << c.title;
}

class WalkSafeVectorWalk : public ::testing::TestWithParam<VectorCase>
{};

std::string listOf(zg::WalkSafeVector<int> const& vector)
{
    std::string items;
    for (std::size_t i = 0; i < vector.size(); ++i)
        items += std::to_string(vector[i]);
    return items;
}

TEST_P(WalkSafeVectorWalk, WalkAndChange)
{
    zg::WalkSafeVector<int> vector;
    for (int entry : {1, 2, 3, 4})
        vector.append(entry);
    std::string visited;
    vector.walk([&](int entry) {
        visited += std::to_string(entry);
        GetParam().onVisit(vector, entry);
    });
    EXPECT_EQ(GetParam().visited, visited);
    EXPECT_EQ(GetParam().after, listOf(vector));
    EXPECT_EQ(vector.size(), vector.liveCount());
}

VectorCase const kVectorCases[] = {
    {"RemoveSelfIsNotVisitedAgain",
     [](zg::WalkSafeVector<int>& v, int e) {
         if (e == 2)
             v.removeFirst(2);
     },
     "1234", "134"},
    {"RemoveLater",
     [](zg::WalkSafeVector<int>& v, int e) {
         if (e == 1)
             v.removeFirst(3);
     },
     "124", "124"},
    {"RemoveEarlier",
     [](zg::WalkSafeVector<int>& v, int e) {
         if (e == 4)
             v.removeFirst(1);
     },
     "1234", "234"},
    {"AppendIsVisited",
     [](zg::WalkSafeVector<int>& v, int e) {
         if (e == 2)
             v.append(5);
     },
     "12345", "12345"},
    {"NestedWalkLeavesCompactionToTheOutermost",
     [](zg::WalkSafeVector<int>& v, int e) {
         if (e != 3)
             return;
         v.walk([&v](int inner) {
             if (inner == 1)
                 v.removeFirst(1);
         });
         // Still a null entry: the outer walk goes on at the same index.
         EXPECT_EQ(4U, v.size());
     },
     "1234", "234"},
    {"ClearDuringWalkEndsIt",
     [](zg::WalkSafeVector<int>& v, int e) {
         if (e == 2)
             v.clear();
     },
     "12", ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, WalkSafeVectorWalk, ::testing::ValuesIn(kVectorCases),
                         [](::testing::TestParamInfo<VectorCase> const& info) {
                             return std::string(info.param.title);
                         });

TEST(WalkSafeVector, RemovesTheFirstEqualEntryAndRefusesUnknownOnes)
{
    zg::WalkSafeVector<int> vector;
    for (int entry : {7, 8, 7})
        vector.append(entry);
    EXPECT_TRUE(vector.removeFirst(7));
    EXPECT_FALSE(vector.removeFirst(9));
    EXPECT_EQ("87", listOf(vector));
}

}  // namespace listener_list_test
