// The XML forms of the debug interface's enumerations, flag sets, arrays,
// records and lists.

#include "Framework/voka_logger/VOKA2LoggerXmlGenRun.h"

#include "tests/Framework/voka_logger/support/GeneratorDocument.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

using namespace VOKA2Logger;
using namespace voka_logger_test;
using Gen = VOKA2LoggerXmlGenRun;

namespace {

// One row of the table below: a function that writes values through the generator, and the lines
// this must produce.
struct RecordCase
{
    char const* title;
    // Given the generator of a new document, so name tables set by one case don't reach the next.
    std::function<void(Gen&)> write;
    /// The record lines, whole; or, when `within` is set, lines that appear
    /// among them in this order.
    std::vector<std::string> lines;
    // Left false, the case must match line for line. It is set for long records, where only the
    // lines that matter to the case are listed.
    bool within = false;
};

// Tests whether the wanted lines form a subsequence of all lines: {a, c} is found in {a, b, c},
// but {c, a} is not. An empty list of wanted lines is found in anything.
bool appearInOrder(std::vector<std::string> const& wanted, std::vector<std::string> const& all)
{
    auto at = all.begin();
    for (std::string const& line : wanted) {
        // The search continues from the current position, not from the start, which is what
        // enforces the order.
        at = std::find(at, all.end(), line);
        if (at == all.end())
            return false;
        // Stepping past the match makes a line that is wanted twice need two occurrences, as with
        // the two NULL breakpoint elements of the lists case.
        ++at;
    }
    return true;
}

// Builds a request from the three values the cases vary; the rest is fixed. Members not assigned
// here are zero through the braces, which is why the expected record shows 0 for temporary.
vexal::VOKABptRequest_t request(uint32_t type, uint8_t triggers, uint32_t conditionOperator)
{
    vexal::VOKABptRequest_t r{};
    // Overlay 2, then the location: space 1 and address 0x8000.
    r.address = {2, {1, 0x8000}};
    // One more than 32 bits can hold, so a size cut to 32 bits would show as 0, not 4294967296.
    r.sizeOfAddressRange = 0x100000000ull;
    r.enabled = 1;
    // The greater-than sign is there to be escaped in the record.
    vexal::copyVOKAText(r.conditions, "x > 1");
    r.useFormalCondition = 1;
    // In order: the operator, comparison value 5, thread 0, ignore count 2 and bit width 32.
    r.formalCondition = {conditionOperator, 5, 0, 2, 32};
    r.type = type;
    r.regNumber = 4;
    r.triggerType = triggers;
    r.continueExecution = 0;
    return r;
}

vexal::VOKARegInfo_t regInfo(char const* name, uint32_t display)
{
    // The type's own defaults supply what isn't assigned below. The expected record relies on
    // them, for example for a dwarfIndex of 4294967295.
    vexal::VOKARegInfo_t info;
    vexal::copyVOKAText(info.name, name);
    info.regNumber = 3;
    info.bitsWide = 32;
    // All bits set comes out as 18446744073709551615: the value is treated as -1 and widened to 64
    // bits before it is printed unsigned.
    info.hasSideEffects = 0xFFFFFFFF;
    info.details = {vexal::VOKA_REGTYPE_Compound, 2};
    info.display = display;
    // A count of 2 without an array: the record keeps the count and writes NULL for the symbols,
    // so the count alone must not lead to a read.
    info.symbols = {2, nullptr};
    info.attribute = vexal::VOKA_REG_READ_ONLY;
    return info;
}

// Each case writes into its own document, and its lines are compared either whole or as an ordered
// selection. Many cases place a known value beside an unknown one, since every table needs a
// defined fallback text.
TEST(VOKALoggerXmlRecords, Forms)
{
    // Static storage lets the captureless lambdas below use the tables, and keeps them alive while
    // a generator holds their addresses. Space 3 has an empty name on purpose, to show that it
    // counts as no name.
    static std::map<uint32_t, std::string> const spaces = {{1, "Secure"}, {3, ""}};
    // Register 9 has an entry with an empty name, while register 5, used below, has no entry at
    // all.
    static std::map<uint32_t, std::string> const registers = {{0, "R0"}, {9, ""}};
    RecordCase const cases[] = {
        {"return statuses, in and out of the table",
         [](Gen& g) {
             // 11 is in the table and 12 just beyond it. Unknown statuses are printed in hex
             // without padding, so 12 becomes 0xc.
             g.writeReturnStatus("return", 0);
             g.writeReturnStatus("return", 11);
             g.writeReturnStatus("return", 12);
             g.writeReturnStatus("return", 0xFFFFFFFF);
         },
         {"        <return>VOKA_STATUS_OK</return>", "        <return>VOKA_STATUS_PermissionDenied</return>",
          "        <return>Invalid return type: 0xc</return>",
          "        <return>Invalid return type: 0xffffffff</return>"}},
        {"execution modes fall back to decimal",
         [](Gen& g) {
             g.writeExecMode("m", 5);
             // Unlike the statuses, an unknown mode is printed in decimal. The null reference
             // after it gives NULL as the text.
             g.writeExecMode("m", 9);
             g.writeExecModeRef("m", nullptr);
         },
         {"        <m>VOKA_EXECMODE_RunUnconditionally</m>", "        <m>Unknown execution mode: 9</m>",
          "        <m>NULL</m>"}},
        {"other enumerations",
         [](Gen& g) {
             // Each pair takes a known value and the next one up, which is unknown. The fallback
             // text is different for each enumeration.
             g.writeParamDataType("t", 3);
             g.writeParamDataType("t", 4);
             g.writeExceptionAction("a", 2);
             g.writeExceptionAction("a", 3);
             g.writeBptConfiguration("c", 1);
             g.writeBptConfiguration("c", 2);
             g.writeRegAccess("r", 5);
             g.writeRegAccess("r", 6);
         },
         {"        <t>VOKA_PARAM_INT</t>", "        <t>Invalid value data type: 0x4</t>",
          "        <a>VOKA_EXCEPTION_Pulse</a>", "        <a>Invalid exception action: 0x3</a>",
          "        <c>VOKA_BPT_Enable</c>", "        <c>Invalid VOKABptConfigure value: 0x2</c>",
          "        <r>VOKA_REG_WRITE_ONLY_RESTRICTED</r>", "        <r>Invalid reg access attribute: 0x6</r>"}},
        {"flag sets",
         [](Gen& g) {
             // No bits give an empty text, one known bit a plain name and several a braced list.
             // Bits beyond the six known ones are shifted down before they are printed: 0x40
             // shifted by six is 0x1. 0x21 has the first and sixth bits set, hence PROGRAM and
             // EXCEPTION.
             g.writeBptFeatureSet("f", 0);
             g.writeBptFeatureSet("f", 0x40);
             g.writeBptFeatureSet("f", 3);
             g.writeBptFeatureSet("f", 0x21);
             // The triggers have three known bits, so 8 shifted by three is 0x1, and 9 adds READ
             // to it. 0x17 is all three known bits plus 0x10, whose shifted value is 0x2.
             g.writeTriggerSet("t", 2);
             g.writeTriggerSet("t", 8);
             g.writeTriggerSet("t", 9);
             g.writeTriggerSet("t", 0x17);
         },
         {"        <f></f>", "        <f>VOKA_TARGET_FEATURE_BPT_0x1</f>",
          "        <f>VOKA_TARGET_FEATURE_BPT_{PROGRAM, MEMORY}</f>",
          "        <f>VOKA_TARGET_FEATURE_BPT_{PROGRAM, EXCEPTION}</f>", "        <t>VOKA_BPT_TRIGGER_ON_WRITE</t>",
          "        <t>VOKA_BPT_TRIGGER_ON_0x1</t>", "        <t>VOKA_BPT_TRIGGER_ON_{READ, 0x1}</t>",
          "        <t>VOKA_BPT_TRIGGER_ON_{READ, WRITE, MODIFY, 0x2}</t>"}},
        {"endianness",
         [](Gen& g) {
             // 0 and 2 have names; 3 has none and falls back to eight hex digits.
             g.writeEndianness("e", 0);
             g.writeEndianness("e", 2);
             g.writeEndianness("e", 3);
         },
         {"        <e>mono</e>", "        <e>BE</e>", "        <e>0x00000003</e>"}},
        {"register bytes, most significant first",
         [](Gen& g) {
             // The initializer sets the first byte and zeroes the other fifteen. The first byte is
             // the least significant, so it is printed last.
             uint8_t bytes[16] = {0x2a};
             g.writeRegisterBytes("bytes", bytes);
             // Sixteen different bytes make the whole order visible: 15 down to 0, in groups of
             // four bytes, each group followed by a space, including the last.
             uint8_t counting[16];
             for (uint8_t i = 0; i < 16; ++i)
                 counting[i] = i;
             g.writeRegisterBytes("bytes", counting);
         },
         {"        <bytes>00000000 00000000 00000000 0000002a </bytes>",
          "        <bytes>0f0e0d0c 0b0a0908 07060504 03020100 </bytes>"}},
        {"arrays and their NULL elements",
         [](Gen& g) {
             // Each entry is written as true or false in an element whose name is fixed and
             // doesn't follow the array's.
             uint8_t const flags[] = {1, 0};
             g.writeBoolArray("is_dirty[out]", flags, 2);
             // A printable character is written as it is and the byte 1 as an escape. The entries
             // repeat the array's own name.
             uint8_t const chars[] = {'a', 1};
             g.writeCharArray("enable[in]", chars, 2);
             // A null array still gets its outer element, with one NULL entry inside, whatever the
             // count. The name of that entry depends on the kind of array, as the cases below
             // show.
             g.writeCharArray("enable[in]", nullptr, 2);
             uint32_t const words[] = {0x2a};
             // The last argument selects hex: this 32-bit word has eight digits, while the 64-bit
             // value below is written in decimal under another element name.
             g.writeUint32Array("w", words, 1, true);
             g.writeUint32Array("w", nullptr, 1, true);
             uint64_t const wide[] = {7};
             g.writeUint64Array("pcs", wide, 1, false);
             g.writeUint64Array("pcs", nullptr, 1, false);
             uint8_t const bytes[] = {0xab};
             g.writeByteArray("data", bytes, 1, true);
             // No entries leaves the start and end tags with nothing between them, which keeps an
             // empty array distinct from a null one.
             g.writeByteArray("data", bytes, 0, true);
         },
         {"        <is_dirty_out_>",
          "            <bool_array>true</bool_array>",
          "            <bool_array>false</bool_array>",
          "        </is_dirty_out_>",
          "        <enable_in_>",
          "            <enable_in_>a</enable_in_>",
          "            <enable_in_>\\x01</enable_in_>",
          "        </enable_in_>",
          "        <enable_in_>",
          "            <string>NULL</string>",
          "        </enable_in_>",
          "        <w>",
          "            <value>0x0000002a</value>",
          "        </w>",
          "        <w>",
          "            <w>NULL</w>",
          "        </w>",
          "        <pcs>",
          "            <int>7</int>",
          "        </pcs>",
          "        <pcs>",
          "            <int>NULL</int>",
          "        </pcs>",
          "        <data>",
          "            <value>0xab</value>",
          "        </data>",
          "        <data>",
          "        </data>"}},
        {"a memory address names its space from the table",
         [](Gen& g) {
             // Written before the tables are set, so space 1 can't be named yet. The same address
             // written again after the next line shows the difference.
             g.writeMemAddress("a", {1, 0x40});
             g.setNameTables(&spaces, &registers);
             g.writeMemAddress("a", {1, 0x40});
             // Space 2 is missing from the table and space 3 has an empty name; both give the same
             // text as having no table.
             g.writeMemAddress("a", {2, 0x40});
             g.writeMemAddress("a", {3, 0x40});
         },
         {"        <a>",
          "            <spaceId>1</spaceId>",
          "            <spaceName>unknown memSpaceInfo</spaceName>",
          "            <addr>0x0000000000000040</addr>",
          "        </a>",
          "        <a>",
          "            <spaceId>1</spaceId>",
          "            <spaceName>Secure</spaceName>",
          "            <addr>0x0000000000000040</addr>",
          "        </a>",
          "        <a>",
          "            <spaceId>2</spaceId>",
          "            <spaceName>unknown memSpaceInfo</spaceName>",
          "            <addr>0x0000000000000040</addr>",
          "        </a>",
          "        <a>",
          "            <spaceId>3</spaceId>",
          "            <spaceName>unknown memSpaceInfo</spaceName>",
          "            <addr>0x0000000000000040</addr>",
          "        </a>"}},
        {"a register value is named after its register when the table names it",
         [](Gen& g) {
             g.setNameTables(&spaces, &registers);
             vexal::VOKAReg_t reg{};
             // The table names register 0, so its element is called R0 and the name passed in is
             // not used.
             reg.regNumber = 0;
             reg.bytes[0] = 0x2a;
             reg.attribute = 1;
             g.writeRegister("reg", reg);
             // The table's name for register 9 is empty, so the element falls back to the name
             // passed in.
             reg.regNumber = 9;
             g.writeRegister("reg", reg);
             reg.regNumber = 5;
             // Within a list the entry sits one level deeper. Register 5 isn't in the table, so
             // the entry is called reg, while the outer element takes the list's name through the
             // name rule.
             g.writeRegisterList("reg[in/out]", &reg, 1);
         },
         {"        <R0>", "            <regNumber>0</regNumber>",
          "            <bytes>00000000 00000000 00000000 0000002a </bytes>", "            <offset128>0</offset128>",
          "            <isUndefined>false</isUndefined>", "            <attribute>VOKA_REG_READ_ONLY</attribute>",
          "        </R0>", "        <reg>", "            <regNumber>9</regNumber>",
          "            <bytes>00000000 00000000 00000000 0000002a </bytes>", "            <offset128>0</offset128>",
          "            <isUndefined>false</isUndefined>", "            <attribute>VOKA_REG_READ_ONLY</attribute>",
          "        </reg>", "        <reg_in_out_>", "            <reg>", "                <regNumber>5</regNumber>"},
         true},
        {"a breakpoint request",
         [](Gen& g) {
             // Trigger set 9 is READ plus one unknown bit, and operator 7 is in its table. In the
             // record, enabled and temporary appear as numbers, but useFormalCondition and
             // continueExecution as true or false.
             vexal::VOKABptRequest_t const r = request(vexal::VOKA_BPT_USER_DEFINED, 9, 7);
             g.writeBptRequest("request[in]", &r);
             // A null request is a single line with NULL, not an empty record.
             g.writeBptRequest("request[in]", nullptr);
         },
         {"        <request_in_>",
          "            <address>",
          "                <overlay>2</overlay>",
          "                <location>",
          "                    <spaceId>1</spaceId>",
          "                    <spaceName>unknown memSpaceInfo</spaceName>",
          "                    <addr>0x0000000000008000</addr>",
          "                </location>",
          "            </address>",
          "            <sizeOfAddressRange>4294967296</sizeOfAddressRange>",
          "            <enabled>1</enabled>",
          "            <conditions>x &gt; 1</conditions>",
          "            <useFormalCondition>true</useFormalCondition>",
          "            <formalCondition>",
          "                <conditionOperator>VOKA_BPT_COND_GREATER_THAN_UNSIGNED</conditionOperator>",
          "                <comparisonValue>5</comparisonValue>",
          "                <threadID>0</threadID>",
          "                <ignoreCount>2</ignoreCount>",
          "                <bitwidth>32</bitwidth>",
          "            </formalCondition>",
          "            <type>VOKA_BPT_USER_DEFINED</type>",
          "            <regNumber>4</regNumber>",
          "            <temporary>0</temporary>",
          "            <triggerType>VOKA_BPT_TRIGGER_ON_{READ, 0x1}</triggerType>",
          "            <continueExecution>false</continueExecution>",
          "        </request_in_>",
          "        <request_in_>NULL</request_in_>"}},
        {"breakpoint types and operators out of their tables",
         [](Gen& g) {
             // Type 6 and operator 11 are outside their tables and are printed in hex with their
             // own messages. Without triggers the element stays but is empty. 12 is the
             // breakpoint's number, written beside the request and not inside it.
             vexal::VOKABptDescription_t list[1] = {{12, request(6, 0, 11)}};
             g.writeBreakpointList("breakpoints[out]", list, 1);
         },
         {"        <breakpoints_out_>", "            <breakpoints>", "                <bptNumber>12</bptNumber>",
          "                <bptInfo>",
          "                        <conditionOperator>Invalid breakpoint condition operator: 0xb</conditionOperator>",
          "                    <type>Invalid bpt type: 0x6</type>", "                    <triggerType></triggerType>"},
         true},
        {"a register description with and without symbols",
         [](Gen& g) {
             // The display value decides the form of the symbols: for a symbol register they are a
             // nested record, for any other display a sentence saying that there are none. The
             // register's own name becomes the element's name.
             g.writeRegInfo(regInfo("CPSR", vexal::VOKA_REGTYPE_SYMBOL));
             // The empty name also shows that such a register is written as emptyIdent.
             g.writeRegInfo(regInfo("", vexal::VOKA_REGTYPE_HEX));
         },
         {"        <CPSR>",
          "            <description></description>",
          "            <regNumber>3</regNumber>",
          "            <bitsWide>32</bitsWide>",
          "            <hasSideEffects>18446744073709551615</hasSideEffects>",
          "            <details>",
          "                <type>VOKA_REGTYPE_Compound</type>",
          "                <count>2</count>",
          "            </details>",
          "            <display>VOKA_REGTYPE_SYMBOL</display>",
          "            <symbols>",
          "                <numSymbols>2</numSymbols>",
          "                <Symbols>NULL</Symbols>",
          "            </symbols>",
          "            <fpFormat></fpFormat>",
          "            <lsbOffset>0</lsbOffset>",
          "            <dwarfIndex>4294967295</dwarfIndex>",
          "            <isProfiled>false</isProfiled>",
          "            <isPipeStageField>false</isPipeStageField>",
          "            <threadID>0</threadID>",
          "            <attribute>VOKA_REG_READ_ONLY</attribute>",
          "            <canonicalRegisterNumber>0</canonicalRegisterNumber>",
          "        </CPSR>",
          "        <emptyIdent>",
          "            <display>VOKA_REGTYPE_HEX</display>",
          "            <symbols>Register is not of type VOKA_REGTYPE_SYMBOL</symbols>"},
         true},
        {"a memory space",
         [](Gen& g) {
             // The space in the name becomes an underscore in the element. The maximum address is
             // written in hex with sixteen digits but the minimum in decimal, so 0x100000000
             // appears as 4294967296. The final -1 is printed as an unsigned 32-bit number.
             vexal::VOKAMemSpaceInfo_t const space("NS memory", "d", 7, 8, 0xFFFFFFFFFFull, 2, 1, 0x100000000ull, 1, 0,
                                                   1, 0, -1);
             // The single object is passed as an array of one, so the count must stay 1.
             g.writeMemSpaceList("memSpaces[out][actualNumber]", &space, 1);
         },
         {"        <memSpaces_out__actualNumber_>", "            <NS_memory>",
          "                <description>d</description>", "                <memSpaceId>7</memSpaceId>",
          "                <bitsPerMau>8</bitsPerMau>", "                <maxAddress>0x000000ffffffffff</maxAddress>",
          "                <nrMemBlocks>2</nrMemBlocks>", "                <isProgramMemory>1</isProgramMemory>",
          "                <minAddress>4294967296</minAddress>",
          "                <isVirtualMemory>true</isVirtualMemory>", "                <isCache>false</isCache>",
          "                <endianness>LE</endianness>", "                <invariance>0</invariance>",
          "                <dwarfMemSpaceId>4294967295</dwarfMemSpaceId>",
          "                <canonicalMemoryNumber>0</canonicalMemoryNumber>", "            </NS_memory>",
          "        </memSpaces_out__actualNumber_>"}},
        {"execution-mode lists: entries, NULL and empty",
         [](Gen& g) {
             // The number is looked up in the generator's own table, while the name is the text
             // given here. Mode 9 therefore has an unknown number but keeps the name "odd".
             vexal::VOKAExecMode_t const modes[3] = {{0, "stop"}, {1, "run"}, {9, "odd"}};
             g.writeExecModeList("execModes", modes, 3);
             // A null list with a count of 3 gives one NULL entry, not three.
             g.writeExecModeList("execModes", nullptr, 3);
             // The array is valid but the count is 0, so the result is an outer element without
             // entries.
             g.writeExecModeList("execModes", modes, 0);
         },
         {"        <execModes>", "            <execMode>", "                <number>VOKA_EXECMODE_Stop</number>",
          "                <name>stop</name>", "            </execMode>", "            <execMode>",
          "                <number>VOKA_EXECMODE_Run</number>", "                <name>run</name>",
          "            </execMode>", "            <execMode>",
          "                <number>Unknown execution mode: 9</number>", "                <name>odd</name>",
          "            </execMode>", "        </execModes>", "        <execModes>",
          "            <parameterValue>NULL</parameterValue>", "        </execModes>", "        <execModes>",
          "        </execModes>"}},
        {"the NULL elements of the other lists",
         [](Gen& g) {
             // Every list gets a null array and must write a NULL entry under a name of its own
             // kind. Some kinds share a name, so the expected lines are matched in the order of
             // these calls.
             g.writeBreakpointList("l", nullptr, 1);
             // Exceptions use the same entry name as breakpoints, which is why that line is
             // expected twice in succession.
             g.writeExceptionList("l", nullptr, 1);
             g.writeMemBlockList("l", nullptr, 1);
             g.writeMemSpaceList("l", nullptr, 1);
             g.writeOverlayIdList("l", nullptr, 1);
             g.writeParameterInfoList("l", nullptr, 1);
             g.writeParameterValueList("l", nullptr, 1);
             g.writePipeStageList("l", nullptr, 1);
             g.writePipeStageFieldList("l", nullptr, 1);
             g.writeRegisterList("l", nullptr, 1);
             g.writeRegGroupList("l", nullptr, 1);
             g.writeRegInfoList("l", nullptr, 1);
             // Reset levels share the entry name of parameter values, and so does the null list of
             // execution modes above.
             g.writeResetLevelList("l", nullptr, 1);
         },
         {"            <breakpoints>NULL</breakpoints>", "            <breakpoints>NULL</breakpoints>",
          "            <memBlockInfo>NULL</memBlockInfo>", "            <memSpaceInfo>NULL</memSpaceInfo>",
          "            <overlayId>NULL</overlayId>", "            <param>NULL</param>",
          "            <parameterValue>NULL</parameterValue>", "            <pipeStages>NULL</pipeStages>",
          "            <pipeStageFields>NULL</pipeStageFields>", "            <reg>NULL</reg>",
          "            <regGroup>NULL</regGroup>", "            <regInfo>NULL</regInfo>",
          "            <parameterValue>NULL</parameterValue>"},
         true},
        {"entries named after their own texts",
         [](Gen& g) {
             // The dot is allowed in a name, so the element is called cpu.clock. The minimum of -1
             // is printed as an unsigned 64-bit number.
             vexal::VOKAParameterInfo_t const param(1, "cpu.clock", vexal::VOKA_PARAM_INT, "", 0, -1, 5, 2, "");
             g.writeParameterInfoList("params", &param, 1);
             // The group's name, with its space replaced, becomes the element's name.
             vexal::VOKARegGroup_t const group(4, "Core regs", 16, "core", false);
             g.writeRegGroupList("reg[out]", &group, 1);
             // A zeroed block has an empty name and so becomes emptyIdent. Its access value of 0
             // still has a name, read-only, and its list of supported multiples is written with
             // the zeros it holds.
             vexal::VOKAMemBlockInfo_t block{};
             g.writeMemBlockList("memBlocks", &block, 1);
         },
         {"            <cpu.clock>", "                <minValue>18446744073709551615</minValue>",
          "            <Core_regs>", "                <groupID>4</groupID>",
          "                <numRegsInGroup>16</numRegsInGroup>", "            <emptyIdent>",
          "                <readWrite>VOKA_MEM_ReadOnly</readWrite>", "                <supportedMultiplesOfMAU>",
          "                    <value>0</value>"},
         true},
        {"factory errors",
         [](Gen& g) {
             vexal::VOKAFactoryErrorMessage_t error{};
             // 13 is a known code and 14, used below, is not. Severities 2 and 3 form the same
             // kind of pair.
             error.errorCode = 13;
             error.erroneousParameterId = 2;
             vexal::copyVOKAText(error.errorMessage, "bad value");
             error.severity = 2;
             g.writeFactoryErrorRef("error", &error);
             // The record is reused with only the code and severity changed, so the parameter id
             // and message are expected again in the second element.
             error.errorCode = 14;
             error.severity = 3;
             g.writeFactoryError("error", error);
             // The pointer form accepts null and writes NULL in a single element. The form used
             // just before it takes the record itself and has no such case.
             g.writeFactoryErrorRef("error", nullptr);
         },
         {"        <error>", "            <errorCode>VOKAFACT_ERROR_13</errorCode>",
          "            <erroneousParameterId>2</erroneousParameterId>", "            <message>bad value</message>",
          "            <severity>VOKAFACT_SEVERITY_ERROR</severity>", "        </error>", "        <error>",
          "            <errorCode>Invalid factory error code: 0xe</errorCode>",
          "            <erroneousParameterId>2</erroneousParameterId>", "            <message>bad value</message>",
          "            <severity>Invalid factory severity code: 0x3</severity>", "        </error>",
          "        <error>NULL</error>"}},
        {"target features and their breakpoint kinds",
         [](Gen& g) {
             // Not zeroed, because the type's defaults are what is tested: the program counter's
             // register number is expected as 4294967295 and the breakpoint kinds as an empty set.
             vexal::VOKATargetFeatures_t features;
             g.writeTargetFeatures("features[out]", &features);
             // 0x40 lies beyond the six known kinds, so it appears as 0x1, as in the flag-set
             // case.
             features.handledBreakpoints = 0x40;
             g.writeTargetFeatures("features[out]", &features);
         },
         {"            <nPCRegNum>4294967295</nPCRegNum>", "            <handledBreakpoints></handledBreakpoints>",
          "            <nExtendedTargetFeaturesRegNumValid>false</nExtendedTargetFeaturesRegNumValid>",
          "            <handledBreakpoints>VOKA_TARGET_FEATURE_BPT_0x1</handledBreakpoints>"},
         true},
    };
    for (RecordCase const& c : cases) {
        SCOPED_TRACE(c.title);
        GeneratorDocument d;
        // The write function runs inside a document opened for this case, and only the record
        // lines come back, without header or root.
        std::vector<std::string> const lines = d.recordLines(c.write);
        // The ordered check yields just true or false, so the actual lines are printed with a
        // failure. The equality check already shows both sides.
        if (c.within)
            EXPECT_TRUE(appearInOrder(c.lines, lines)) << testing::PrintToString(lines);
        else
            EXPECT_EQ(lines, c.lines);
    }
}

}  // namespace
