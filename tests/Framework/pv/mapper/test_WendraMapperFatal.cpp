// Unknown parameter values stop the mapper's construction with one fatal
// message that names every unknown value and lists what each parameter
// accepts; values are compared exactly, letter case included. Each case
// builds the mapper in a child process and reads what it printed.

#include "Framework/pv/mapper/WendraMapper.h"
#include "Framework/zg/parameters/Params.h"

#include "tests/support/ChildProcess.h"

#include <csignal>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace mapper_test {
namespace {

std::string const kDvmHelp = "Allowed values are:-\n"
                             "    'terminate' -- terminate all DVM messages in the specified direction\n"
                             "    'handle'    -- call the handleUpstreamDVMMessage/handleDownstreamDVMMessage "
                             "behaviours\n"
                             "                   on the WendraMapper control port.\n"
                             "    'forward'   -- forward all DVM messages in the specified direction across the "
                             "WendraMapper\n";
std::string const kSnoopHelp = "Allowed values are:-\n"
                               "    'terminate' -- terminate all snoop requests\n"
                               "    'forward'   -- forward all snoop requests\n";
std::string const kBusMapHelp =
    "Allowed values are:-\n"
    "    'forward'                  -- forward all busmapchanged events upstream\n"
    "    'use_remapdecisiongroup'   -- breaks the recursion in propagating busmapchanged events upstream in rare\n"
    "                                  topologies with loops and uses a remapdecisiongroup to safely propagate the\n"
    "                                  event upstream.\n";

struct FatalCase
{
    char const* label;
    std::vector<std::pair<char const*, char const*>> params;
    std::string message;  // empty: construction succeeds
};

TEST(WendraMapperFatal, UnknownParameterValuesStopConstructionWithTheirHelp)
{
    FatalCase const cases[] = {
        {"upstream DVM in another case",
         {{"handling_of_dvm_messages_from_upstream", "Forward"}},
         "Parameter 'handling_of_dvm_messages_from_upstream' is an unknown value 'Forward'\n" + kDvmHelp},
        {"both DVM directions share one help",
         {{"handling_of_dvm_messages_from_upstream", "drop"}, {"handling_of_dvm_messages_from_downstream", ""}},
         "Parameter 'handling_of_dvm_messages_from_upstream' is an unknown value 'drop'\n"
         "Parameter 'handling_of_dvm_messages_from_downstream' is an unknown value ''\n" +
             kDvmHelp},
        {"snoops with a trailing space",
         {{"handling_of_upstream_snoop_requests", "forward "}},
         "Parameter 'handling_of_upstream_snoop_requests' is an unknown value 'forward '\n" + kSnoopHelp},
        {"bus-map change taking a traffic value",
         {{"handling_of_upstream_busmapchanged", "terminate"}},
         "Parameter 'handling_of_upstream_busmapchanged' is an unknown value 'terminate'\n" + kBusMapHelp},
        {"all four, in parameter order",
         {{"handling_of_upstream_busmapchanged", "USE_REMAPDECISIONGROUP"},
          {"handling_of_upstream_snoop_requests", "handled"},
          {"handling_of_dvm_messages_from_downstream", "Terminate"},
          {"handling_of_dvm_messages_from_upstream", "forwards"}},
         "Parameter 'handling_of_dvm_messages_from_upstream' is an unknown value 'forwards'\n"
         "Parameter 'handling_of_dvm_messages_from_downstream' is an unknown value 'Terminate'\n" +
             kDvmHelp + "Parameter 'handling_of_upstream_snoop_requests' is an unknown value 'handled'\n" + kSnoopHelp +
             "Parameter 'handling_of_upstream_busmapchanged' is an unknown value 'USE_REMAPDECISIONGROUP'\n" +
             kBusMapHelp},
        {"every accepted value",
         {{"handling_of_dvm_messages_from_upstream", "handle"},
          {"handling_of_dvm_messages_from_downstream", "terminate"},
          {"handling_of_upstream_snoop_requests", "handle"},
          {"handling_of_upstream_busmapchanged", "use_remapdecisiongroup"}},
         ""},
    };
    for (FatalCase const& c : cases) {
        SCOPED_TRACE(c.label);
        zg::Params params;
        for (auto const& entry : c.params)
            params[entry.first] = entry.second;
        ChildSplitResult const result = runInChildSplit([&params] {
            pv::WendraMapper<1, 64> mapper("top:mapper", nullptr, params);
            return 0;
        });
        if (c.message.empty()) {
            EXPECT_TRUE(result.exited);
            EXPECT_EQ(0, result.status);
            EXPECT_EQ("", result.out);
        } else {
            EXPECT_FALSE(result.exited);
            EXPECT_EQ(SIGABRT, result.status);
            EXPECT_EQ("FATAL ERROR: " + c.message + "\n", result.out);
        }
        EXPECT_EQ("", result.err);
    }
}

}  // namespace
}  // namespace mapper_test
