// The listings of instances, memory spaces and registers: their lines, their
// failures, and the listing run at the end of elaboration.

#include "Framework/engine/SimulationEngine.h"

#include "tests/Framework/engine/EngineTestSupport.h"
#include "tests/support/FaultTarget.h"
#include "tests/support/TempDir.h"

#include <fstream>
#include <gtest/gtest.h>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using engine_test::contentOf;
using engine_test::controller;
using engine_test::FaultSubsystem;
using engine_test::startEngine;

// The rule line of 94 dashes that opens and closes a listing. A missing closing rule is how the
// tests recognise a listing that was broken off.
std::string const kSeparator = "#" + std::string(94, '-') + "\n";

// Each kind of listing reports under its own type, such as "list memory error", so the tests can
// look at one kind at a time.
std::vector<std::string> errors(char const* type)
{
    return controller().reports.texts("error", type);
}

/// Two targets the engine lists: one without an instance name, and a
/// processor. The engine keeps them until the process ends.
struct Listed
{
    // The rows start with name, description, id, unit width and highest address, and end with
    // invariance and DWARF id. For "code", 7, 32 and 0xFFFFFFFF appear as id=7, 32 bit MAU and the
    // upper bound, and 4 and 3 as 4 byte invariance and DWARF=3. In "ram" an invariance of 0 is
    // printed as "fixed", and a DWARF id of -1 is left out.
    Listed()
    {
        top.spaces = {{"ram", "plain", 0, 8, 0xFFFF, 1, 0, 0, 0, 0, 3, 0, -1}};
        cpu.spaces = {{"code", "program", 7, 32, 0xFFFFFFFF, 1, 1, 0x100, 1, 1, 2, 4, 3}};
        // Together with the name "Vantel" this produces "canonical(Vantel)=5"; the top's space has
        // neither, and its line shows no canonical id.
        cpu.spaces[0].canonicalMemoryNumber = 5;
        cpu.canonicalMemory = "Vantel";
    }
    void registerWith(qor::SimulationEngine* engine)
    {
        // The engine gets the addresses of members, so a Listed must neither move nor be destroyed
        // while the engine can still use it; the tests therefore make it static. The top is
        // registered first and becomes instance 0.
        engine->registerTarget(&topInfo, &top, true);
        engine->registerTarget(&cpuInfo, &cpu, true);
    }

    FaultTarget top;
    FaultTarget cpu;
    vexal::VOKATargetInfo_t topInfo{0, "TopModel", "", "1.0", "the top", "Top", 0, false, 1, "", 0, "", false};
    vexal::VOKATargetInfo_t cpuInfo{0, "CoreModel", "Meridan.cpu", "2.1", "a core", "Core", 0, true, 1, "",
                                    0, "",          false};
};

// Takes the listing as a pointer to a member function, so one helper serves all three listings and
// returns their text.
template <class List>
std::string listed(qor::SimulationEngine* engine, List list)
{
    std::ostringstream out;
    (engine->*list)(out);
    return out.str();
}

// Even with nothing to list, both rules are written. Instances and memory have a heading above the
// first one; registers have none.
TEST(EngineListings, NoTargets)
{
    qor::SimulationEngine* engine = startEngine();
    EXPECT_EQ("# Instances:\n# Instance id: instance name (SW: y/n, component, type, version) : description\n" +
                  kSeparator + kSeparator,
              listed(engine, &qor::SimulationEngine::listInstances));
    EXPECT_EQ("## Memory space 'name' (id, DWARF id, canonical id) [minAddress..maxAdress], MAU in bits, flags, "
              "endianness : description\n" +
                  kSeparator + kSeparator,
              listed(engine, &qor::SimulationEngine::listMemory));
    EXPECT_EQ(kSeparator + kSeparator, listed(engine, &qor::SimulationEngine::listRegisters));
}

TEST(EngineListings, InstancesAndMemorySpaces)
{
    qor::SimulationEngine* engine = startEngine();
    // Static because the engine keeps pointers to the targets beyond the end of this test. Every
    // test has its own object, so faults set in one do not reach another.
    static Listed targets;
    targets.registerWith(engine);
    std::string const instances = listed(engine, &qor::SimulationEngine::listInstances);
    // Cuts off everything up to and including the first rule, since the heading was already
    // checked by the test without targets. The target without an instance name is shown as the top
    // level component.
    EXPECT_EQ(instances.substr(instances.find(kSeparator) + kSeparator.size()),
              "# Instance  0: <top level component>            (SW: no ,TopModel,Top,1.0) : the top\n"
              "# Instance  1: Meridan.cpu                      (SW: yes,CoreModel,Core,2.1) : a core\n" +
                  kSeparator);

    std::string const header = "## Memory space 'name' (id, DWARF id, canonical id) [minAddress..maxAdress], MAU "
                               "in bits, flags, endianness : description\n" +
                               kSeparator;
    std::string const topLines = "# Instance <top level component>\n"
                                 "## Memory space 'ram' (id=0) [0x0..0xFFFF], 8 bit MAU,  ,  endian, fixed "
                                 "invariance: plain\n";
    std::string const cpuLines = "# Instance Meridan.cpu\n"
                                 "## Memory space 'code' (id=7 DWARF=3 canonical(Vantel)=5) [0x100..0xFFFFFFFF], 32 "
                                 "bit MAU, virtual program cache , big endian, 4 byte invariance: program\n";
    EXPECT_EQ(header + topLines + cpuLines + kSeparator, listed(engine, &qor::SimulationEngine::listMemory));

    // A failure ends the listing at once, without its closing line.
    targets.cpu.dropSpaces = 1;
    // The top comes before the failing processor, so its lines are already written and stay in the
    // output.
    EXPECT_EQ(header + topLines, listed(engine, &qor::SimulationEngine::listMemory));
    // The first fault is taken back so that the second failure comes from the features alone.
    targets.cpu.dropSpaces = 0;
    targets.cpu.failFeatures = true;
    EXPECT_EQ(header + topLines, listed(engine, &qor::SimulationEngine::listMemory));
    // One error for each of the two broken listings. When the number of spaces is wrong, the
    // message also gives the delivered and the expected count.
    EXPECT_EQ((std::vector<std::string>{"Fatal error: Failed to get memory info from instance 'Meridan.cpu': "
                                        "VOKAMemGetSpaces() reported '0' memory spaces while '1' is expected \n",
                                        "Fatal error: Failed to get memory info from instance 'Meridan.cpu'"}),
              errors("list memory error"));
}

/// Group 0 "core": r0, r1 (read-only), status (compound of flagsA and
/// flagsB, write-only), odd (type 2); group 1 "loop": a compound holding
/// itself and one that holds it back.
void addRegisters(FaultTarget& cpu)
{
    // Each group gives its id, name, number of registers, description and whether it is a pseudo
    // group. The counts 6 and 2 must match the registers added below, and their sum is the 8 shown
    // for all registers.
    cpu.groups = {{0, "core", 6, "the core", false}, {1, "loop", 2, "the loop", true}};
    // The arguments after the name are type, number of members and access; left out, they give a
    // simple register that can be read and written. Access 4 is listed as RO, and both 2 and 5 as
    // WO.
    cpu.addRegister(0, 0, "r0");
    cpu.addRegister(0, 1, "r1", 0, 0, 4);
    cpu.addRegister(0, 10, "status", 1, 2);
    cpu.addRegister(0, 11, "flagsA", 0, 0, 2);
    cpu.addRegister(0, 12, "flagsB", 0, 0, 5);
    // Type 2 is listed as "Compound" like type 1, but its member r0 is not listed beneath it.
    cpu.addRegister(0, 13, "odd", 2, 1);
    cpu.addRegister(1, 20, "outer", 1, 2);
    cpu.addRegister(1, 21, "inner", 1, 1);
    // Maps a compound's id to the ids of its members. Register 20 contains itself and 21, and 21
    // contains 20 again, so a listing that followed every member would never end.
    cpu.compounds = {{10, {11, 12}}, {13, {0}}, {20, {20, 21}}, {21, {20}}};
}

// A register already met as a member gets no line of its own later: flagsA and flagsB appear only
// beneath status. outer is reached before it is met as a member and so has its own line among all
// registers; by the time of group "loop" both of its registers have been members, and the group
// shows just its heading. Within a compound, a register that is already being expanded is named
// but not opened again.
std::string const kCpuRegisters =
    "# Instance Meridan.cpu (CoreModel)\n"
    "## targetFeatures.nrRegisterGroups=2\n"
    "## All registers (groupId=VOKA_REG_ALLGROUPS, numRegs=8)\n"
    "## Register r0                             (   0id,  32bit, RW,   0lsb,   Simple) the r0\n"
    "## Register r1                             (   1id,  32bit, RO,   0lsb,   Simple) the r1\n"
    "## Register status                         (  10id,  32bit, RW,   0lsb, Compound) the status\n"
    "##     Register flagsA                     (  11id,  32bit, WO,   0lsb,   Simple) the flagsA\n"
    "##     Register flagsB                     (  12id,  32bit, WO,   0lsb,   Simple) the flagsB\n"
    "## Register odd                            (  13id,  32bit, RW,   0lsb, Compound) the odd\n"
    "## Register outer                          (  20id,  32bit, RW,   0lsb, Compound) the outer\n"
    "##     Register outer                      (  20id,  32bit, RW,   0lsb, Compound) the outer\n"
    "##     Register inner                      (  21id,  32bit, RW,   0lsb, Compound) the inner\n"
    "##         Register outer                  (  20id,  32bit, RW,   0lsb, Compound) the outer\n"
    "## Register Group 'core' (groupID=0, numRegs=6, isPseudo=0, description='the core')\n"
    "## Register r0                             (   0id,  32bit, RW,   0lsb,   Simple) the r0\n"
    "## Register r1                             (   1id,  32bit, RO,   0lsb,   Simple) the r1\n"
    "## Register status                         (  10id,  32bit, RW,   0lsb, Compound) the status\n"
    "##     Register flagsA                     (  11id,  32bit, WO,   0lsb,   Simple) the flagsA\n"
    "##     Register flagsB                     (  12id,  32bit, WO,   0lsb,   Simple) the flagsB\n"
    "## Register odd                            (  13id,  32bit, RW,   0lsb, Compound) the odd\n"
    "## Register Group 'loop' (groupID=1, numRegs=2, isPseudo=1, description='the loop')\n";

TEST(EngineListings, RegistersWithCompoundsEndEvenWhenCyclic)
{
    qor::SimulationEngine* engine = startEngine();
    static Listed targets;
    // The groups and registers are in place before the engine gets the target.
    addRegisters(targets.cpu);
    targets.registerWith(engine);
    std::string const topRegisters = "# Instance <top level component> (TopModel)\n"
                                     "## targetFeatures.nrRegisterGroups=0\n"
                                     "## All registers (groupId=VOKA_REG_ALLGROUPS, numRegs=0)\n";
    // The top has no registers but still gets its three heading lines.
    EXPECT_EQ(kSeparator + topRegisters + kCpuRegisters + kSeparator,
              listed(engine, &qor::SimulationEngine::listRegisters));
    EXPECT_TRUE(errors("list register error").empty());
}

// Goes through the failures one after another on the same targets. Each fault is taken back, and
// the reports are cleared between most steps, so that each expected list of errors belongs to
// known listings.
TEST(EngineListings, RegisterFailuresAndChecks)
{
    qor::SimulationEngine* engine = startEngine();
    static Listed targets;
    addRegisters(targets.cpu);
    targets.registerWith(engine);
    std::string const topRegisters = "# Instance <top level component> (TopModel)\n"
                                     "## targetFeatures.nrRegisterGroups=0\n"
                                     "## All registers (groupId=VOKA_REG_ALLGROUPS, numRegs=0)\n";

    // One-record fetches that differ are reported; the listing goes on.
    engine->setListRegisters(true, true);
    targets.cpu.alterSingleFetches = true;
    EXPECT_EQ(kSeparator + topRegisters + kCpuRegisters + kSeparator,
              listed(engine, &qor::SimulationEngine::listRegisters));
    std::vector<std::string> reported = errors("list register error");
    // Two groups, then 8 registers for the listing of all, 6 for "core" and 2 for "loop", each
    // fetched singly and found different: 18 errors. The test stops here if the number is wrong,
    // because the next lines use fixed positions.
    ASSERT_EQ(2u + 8u + 6u + 2u, reported.size());
    // The order of the fetches fixes the positions: 0 and 1 are the groups, 2 to 9 the registers
    // of all groups, shown as groupID=-1, so position 9 is index 7.
    EXPECT_EQ("VOKARegGetGroups(index=0, 1) is inconsistent with getting all groups at once\n", reported[0]);
    EXPECT_EQ("VOKARegGetMap(groupID=-1, index=7, 1) is inconsistent with getting all reg infos at once\n",
              reported[9]);
    EXPECT_EQ("VOKARegGetMap(groupID=1, index=1, 1) is inconsistent with getting all reg infos at once\n",
              reported.back());
    // Turns the single fetches off again, so that the failures below are not mixed with reports of
    // inconsistency.
    engine->setListRegisters(true, false);
    targets.cpu.alterSingleFetches = false;
    controller().reports.clear();

    // More groups claimed than delivered: reported, listed with those there.
    targets.cpu.extraGroups = 1;
    std::string withClaim = kCpuRegisters;
    // Replaces the 8 characters "Groups=2" where they first occur, in the line with the number of
    // groups. The rest of the listing is expected unchanged.
    withClaim.replace(withClaim.find("Groups=2"), 8, "Groups=3");
    EXPECT_EQ(kSeparator + topRegisters + withClaim + kSeparator,
              listed(engine, &qor::SimulationEngine::listRegisters));
    EXPECT_EQ((std::vector<std::string>{"Failed to get register group info from instance 'Meridan.cpu': "
                                        "VOKARegGetGroups() reported '2' register groups while '3' is expected \n"}),
              errors("list register error"));
    targets.cpu.extraGroups = 0;
    controller().reports.clear();

    // A refused map leaves its registers out; a refused group fetch ends it all.
    targets.cpu.failMap = true;
    EXPECT_EQ(kSeparator + topRegisters +
                  "# Instance Meridan.cpu (CoreModel)\n"
                  "## targetFeatures.nrRegisterGroups=2\n"
                  "## All registers (groupId=VOKA_REG_ALLGROUPS, numRegs=8)\n"
                  "## Register Group 'core' (groupID=0, numRegs=6, isPseudo=0, description='the core')\n"
                  "## Register Group 'loop' (groupID=1, numRegs=2, isPseudo=1, description='the loop')\n" +
                  kSeparator,
              listed(engine, &qor::SimulationEngine::listRegisters));
    targets.cpu.failMap = false;
    targets.cpu.failGroups = true;
    // The listing breaks off before the line for all registers and has no closing rule.
    EXPECT_EQ(kSeparator + topRegisters + "# Instance Meridan.cpu (CoreModel)\n## targetFeatures.nrRegisterGroups=2\n",
              listed(engine, &qor::SimulationEngine::listRegisters));
    // Covers both listings since the last clear: three refused maps, for all registers and for
    // each of the two groups, then the one refused group fetch.
    EXPECT_EQ((std::vector<std::string>{"Failed to get register map info from instance 'Meridan.cpu'",
                                        "Failed to get register map info from instance 'Meridan.cpu'",
                                        "Failed to get register map info from instance 'Meridan.cpu'",
                                        "Failed to get register group info from instance 'Meridan.cpu'\n"}),
              errors("list register error"));
}

// At the end of elaboration: the listings one after another in the one file
// they name, which is replaced; then the run ends.
TEST(EngineListings, ListingRunWritesOneFileAndStops)
{
    zg_test::TempDir directory;
    std::string const file = directory.file("listings.txt");
    // The temporary stream is closed at the end of the statement, so the old text is in the file
    // before the engine opens it.
    std::ofstream(file) << "an earlier run\n";
    qor::SimulationEngine* engine = startEngine();
    // Instances and registers share a file, while memory goes to a folder that does not exist.
    // This shows in one run that the second listing does not overwrite the first and that a failed
    // one does not hold up the next.
    engine->setListInstances(true, file);
    engine->setListMemory(true, directory.file("missing/memory.txt"));
    engine->setListRegisters(true, false, file);
    FaultSubsystem subsystem;
    subsystem.elaborate();
    EXPECT_TRUE(engine->stopRequested());
    std::string const written = contentOf(file);
    // Finding the heading at position 0 proves that the earlier content was replaced and not added
    // to.
    EXPECT_EQ(0u, written.find("# Instances:\n")) << written;
    // The rule just before the first instance marks the start of the register listing, which
    // follows the instance listing in the same file.
    std::size_t const registers = written.find(kSeparator + "# Instance Meridan (FaultTop)\n");
    ASSERT_NE(std::string::npos, registers) << written;
    // The memory listing could not open its own file and must not end up in this one.
    EXPECT_EQ(std::string::npos, written.find("## Memory space"));
    EXPECT_EQ(kSeparator, written.substr(written.size() - kSeparator.size()));
    EXPECT_EQ(
        (std::vector<std::string>{"Fatal Error: Failed to open output stream " + directory.file("missing/memory.txt")}),
        errors("list memory error"));
    // The other listings are written, but the run has not done what it was
    // asked to.
    EXPECT_TRUE(engine->runFailed());
}

// A listing run ends as failed exactly when a listing could not be written
// whole: its file could not be opened, or took not all of it.
struct ListingFileCase
{
    char const* what;
    char const* file;  ///< in the scratch directory unless absolute
    // The start of the expected message, which the test completes with the file's path; null means
    // that the listing succeeds.
    char const* error;
};

void PrintTo(ListingFileCase const& c, std::ostream* out)
{
    *out << c.what;
}

class ListingRunOutcome : public ::testing::TestWithParam<ListingFileCase>
{};

TEST_P(ListingRunOutcome, FailsExactlyWhenTheListingIsNotWritten)
{
    zg_test::TempDir directory;
    ListingFileCase const& c = GetParam();
    // A leading slash marks an absolute path, needed for a device file; other names are placed in
    // the scratch directory.
    std::string const file = c.file[0] == '/' ? std::string(c.file) : directory.file(c.file);
    qor::SimulationEngine* engine = startEngine();
    engine->setListInstances(true, file);
    FaultSubsystem subsystem;
    subsystem.elaborate();
    // A listing run stops after elaboration whether or not the listing was written; only the
    // failed flag tells the two apart.
    EXPECT_TRUE(engine->stopRequested());
    EXPECT_EQ(c.error != nullptr, engine->runFailed());
    std::vector<std::string> const expected =
        c.error != nullptr ? std::vector<std::string>{c.error + file} : std::vector<std::string>{};
    EXPECT_EQ(expected, errors("list instance error"));
}

// On Linux /dev/full can be opened, but writing to it fails as on a full disk. That gives the
// message about writing, whereas the missing folder already fails on opening.
INSTANTIATE_TEST_SUITE_P(Cases, ListingRunOutcome,
                         ::testing::Values(ListingFileCase{"Written", "instances.txt", nullptr},
                                           ListingFileCase{"NoFolder", "missing/instances.txt",
                                                           "Fatal Error: Failed to open output stream "},
                                           ListingFileCase{"DiskFull", "/dev/full",
                                                           "Fatal Error: Failed to write output stream "}),
                         [](auto const& info) { return std::string(info.param.what); });

}  // namespace
