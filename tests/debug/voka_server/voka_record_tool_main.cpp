// Encodes and decodes sample records for the independent client voka_wire.py:
//   voka_record_tool encode RECORD VERSION       prints the sample's bytes in hex
//   voka_record_tool decode RECORD VERSION HEX   reads the record from the bytes
//                                                (all of them) and prints its
//                                                encoding again, or "fail"
//   voka_record_tool serve                       reads such requests ("encode RECORD
//                                                VERSION" or "decode ..."), one a
//                                                line, from the standard input
// VERSION is hexadecimal. The samples here and in voka_wire.py hold the same
// values.
#include "debug/voka_server/VOKAMarshaller.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace vexal;

template <typename Record>
using Fill = void (*)(Record&);

struct Codec
{
    std::function<void(VOKAMarshaller const&, WireBytes&)> encode;
    std::function<bool(VOKAMarshaller const&, std::vector<uint8_t> const&, WireBytes&)> decode;
};

template <typename Record>
Codec codec(Fill<Record> fill)
{
    Codec result;
    result.encode = [fill](VOKAMarshaller const& marshaller, WireBytes& out) {
        Record record{};
        fill(record);
        WireWriter writer = marshaller.writer(out);
        marshaller.write(writer, record);
    };
    result.decode = [](VOKAMarshaller const& marshaller, std::vector<uint8_t> const& in, WireBytes& out) {
        Record record{};
        WireReader reader = marshaller.reader(in.data(), in.size());
        if (!marshaller.read(reader, record) || reader.remaining() != 0)
            return false;
        WireWriter writer = marshaller.writer(out);
        marshaller.write(writer, record);
        return true;
    };
    return result;
}

void regInfoEncode(VOKAMarshaller const& marshaller, WireBytes& out)
{
    static char const* symbols[] = {"a", "b"};
    VOKARegInfo_t r;
    std::strcpy(r.name, "R0");
    std::strcpy(r.description, "General");
    r.regNumber = 0;
    r.bitsWide = 32;
    r.hasSideEffects = 0;
    r.details = {1, 2};
    r.display = 5;
    r.symbols = {2, symbols};
    std::strcpy(r.fpFormat, "ieee");
    r.lsbOffset = 0;
    r.dwarfIndex = 0;
    r.isProfiled = 1;
    r.isPipeStageField = 0;
    r.threadID = 0;
    r.attribute = 1;
    r.canonicalRegisterNumber = 3;
    WireWriter writer = marshaller.writer(out);
    marshaller.write(writer, r);
}

bool regInfoDecode(VOKAMarshaller const& marshaller, std::vector<uint8_t> const& in, WireBytes& out)
{
    VOKARegInfo_t r;
    std::vector<std::string> symbols;
    std::vector<char const*> pointers;
    WireReader reader = marshaller.reader(in.data(), in.size());
    if (!marshaller.read(reader, r, symbols, pointers) || reader.remaining() != 0)
        return false;
    WireWriter writer = marshaller.writer(out);
    marshaller.write(writer, r);
    return true;
}

void bpt(VOKABptRequest_t& r)
{
    r.address = {0, {1, 0x800000001000ull}};
    r.sizeOfAddressRange = 4;
    r.enabled = 1;
    std::strcpy(r.conditions, "r0 == 1");
    r.useFormalCondition = 1;
    r.formalCondition = {2, 0x55, 1, 3, 32};
    r.type = 1;
    r.regNumber = 5;
    r.temporary = 0;
    r.triggerType = 2;
    r.continueExecution = 1;
}

std::map<std::string, Codec> codecs()
{
    std::map<std::string, Codec> all;
    all["location"] = codec<VOKALocation_t>([](VOKALocation_t& r) { r = {3, 0x123456789ull}; });
    all["fulladdress"] = codec<VOKAAddrComplete_t>([](VOKAAddrComplete_t& r) { r = {2, {3, 0x123456789ull}}; });
    all["features"] = codec<VOKATargetFeatures_t>([](VOKATargetFeatures_t& r) {
        r = VOKATargetFeatures_t("core", "r1p0", 8, true, false, 1, 2, 3, 4, 5, 6, 15, 4, 2, 99, "regs", "mems", true);
    });
    all["bpt"] = codec<VOKABptRequest_t>(bpt);
    all["bptdesc"] = codec<VOKABptDescription_t>([](VOKABptDescription_t& r) {
        r.bptNumber = 9;
        bpt(r.bptInfo);
    });
    all["execmode"] = codec<VOKAExecMode_t>([](VOKAExecMode_t& r) {
        r.id = 1;
        std::strcpy(r.name, "Run");
    });
    all["resetlevel"] = codec<VOKAResetLevel_t>([](VOKAResetLevel_t& r) {
        r.id = 2;
        std::strcpy(r.name, "Warm");
    });
    all["exception"] = codec<VOKAException_t>([](VOKAException_t& r) {
        r.number = 3;
        std::strcpy(r.name, "IRQ");
        r.vector = {0, 0x18};
    });
    all["pipestage"] = codec<VOKAPipeStage_t>([](VOKAPipeStage_t& r) {
        r.id = 4;
        std::strcpy(r.name, "EX");
        r.contentInfoRegisterId = 7;
    });
    all["pipestagefield"] = codec<VOKAPipeStageField_t>([](VOKAPipeStageField_t& r) { r = {4, 7}; });
    all["memspace"] = codec<VOKAMemSpaceInfo_t>([](VOKAMemSpaceInfo_t& r) {
        std::strcpy(r.memSpaceName, "Memory");
        std::strcpy(r.description, "Main");
        r.memSpaceId = 1;
        r.bitsPerMau = 8;
        r.maxAddress = 0xFFFFFFFFFFull;
        r.nrMemBlocks = 2;
        r.isProgramMemory = 1;
        r.minAddress = 0x100;
        r.isVirtualMemory = 0;
        r.isCache = 1;
        r.endianness = 1;
        r.invariance = 0;
        r.dwarfMemSpaceId = 5;
        r.canonicalMemoryNumber = 6;
    });
    all["memblock"] = codec<VOKAMemBlockInfo_t>([](VOKAMemBlockInfo_t& r) {
        std::strcpy(r.memBlockName, "RAM");
        std::strcpy(r.description, "Main RAM");
        r.id = 1;
        r.parentID = 0;
        r.startAddr = 0x1000;
        r.endAddr = 0x1FFF;
        r.cyclesToAccess = 2;
        r.readWrite = 2;
        r.supportedMultiplesOfMAU[0] = 1;
        r.supportedMultiplesOfMAU[1] = 2;
        r.supportedMultiplesOfMAU[2] = 4;
    });
    all["reggroup"] =
        codec<VOKARegGroup_t>([](VOKARegGroup_t& r) { r = VOKARegGroup_t(1, "Core", 16, "Core registers", true); });
    all["reginfo"] = Codec{regInfoEncode, regInfoDecode};
    all["reg"] = codec<VOKAReg_t>([](VOKAReg_t& r) {
        r.regNumber = 7;
        for (uint8_t i = 0; i < 16; ++i)
            r.bytes[i] = i;
        r.offset128 = 1;
        r.isUndefined = 1;
        r.attribute = 2;
    });
    all["cacheinfo"] = codec<VOKACacheInfo_t>([](VOKACacheInfo_t& r) { r = {64, 20, 4, 1}; });
    all["paraminfo"] = codec<VOKAParameterInfo_t>([](VOKAParameterInfo_t& r) {
        r.id = 1;
        std::strcpy(r.name, "speed");
        r.dataType = VOKA_PARAM_INT;
        std::strcpy(r.description, "Clock");
        r.isRunTime = 1;
        r.minValue = -1;
        r.maxValue = 100;
        r.defaultValue = 10;
        std::strcpy(r.defaultString, "ten");
    });
    all["paramvalue"] = codec<VOKAParameterValue_t>(
        [](VOKAParameterValue_t& r) { r = VOKAParameterValue_t(1, VOKA_PARAM_INT, -5, "abc"); });
    all["targetinfo"] = codec<VOKATargetInfo_t>([](VOKATargetInfo_t& r) {
        r.id = 1;
        std::strcpy(r.targetName, "ORVAN_Vantel-H52x4_core");
        std::strcpy(r.instanceName, "cpu0");
        std::strcpy(r.version, "1.0");
        std::strcpy(r.description, "A core");
        std::strcpy(r.componentType, "Core");
        r.numberOfParameters = 3;
        r.executesSoftware = 1;
        r.isHardwareModel = 0;
        std::strcpy(r.systemName, "Sys");
        r.systemID = 9;
        std::strcpy(r.systemDescription, "A system");
        r.canRunInBackground = 1;
    });
    all["profilesetup"] = codec<VOKAProfileSetupEntry_t>([](VOKAProfileSetupEntry_t& r) { r = {1, 2, 3, 0x10, 0x20}; });
    all["profiletrace"] = codec<VOKAProfileTraceEntry_t>([](VOKAProfileTraceEntry_t& r) { r = {0, {1, 0x40}, 0}; });
    all["regaccess"] = codec<VOKAProfileRegAccessEntry_t>([](VOKAProfileRegAccessEntry_t& r) { r = {5, 10, 11}; });
    all["memaccess"] = codec<VOKAProfileMemAccessEntry_t>([](VOKAProfileMemAccessEntry_t& r) { r = {0x8000, 1, 2}; });
    all["instruction"] = codec<VOKAProfileInstructionEntry_t>([](VOKAProfileInstructionEntry_t& r) {
        r.value = 7;
        std::strcpy(r.mnemonic, "add");
        std::strcpy(r.description, "Add");
        r.count = 99;
    });
    return all;
}

void printHex(WireBytes const& bytes)
{
    for (uint8_t byte : bytes)
        std::printf("%02x", byte);
    std::printf("\n");
}

/// Answers one request; the answer is one line.
void answer(std::map<std::string, Codec> const& all, std::string const& command, std::string const& name,
            std::string const& version, std::string const& hex)
{
    auto found = all.find(name);
    if (found == all.end()) {
        std::printf("unknown\n");
        return;
    }
    VOKAMarshaller marshaller;
    marshaller.setVersion(static_cast<uint32_t>(std::strtoul(version.c_str(), nullptr, 16)));
    WireBytes out;
    if (command == "encode") {
        found->second.encode(marshaller, out);
        printHex(out);
        return;
    }
    std::vector<uint8_t> in;
    for (size_t at = 0; at + 1 < hex.size(); at += 2)
        in.push_back(static_cast<uint8_t>(std::stoul(hex.substr(at, 2), nullptr, 16)));
    if (command != "decode" || !found->second.decode(marshaller, in, out)) {
        std::printf("fail\n");
        return;
    }
    printHex(out);
}

}  // namespace

int main(int argc, char** argv)
{
    std::map<std::string, Codec> const all = codecs();
    if (argc >= 4) {
        answer(all, argv[1], argv[2], argv[3], argc >= 5 ? argv[4] : "");
        return 0;
    }
    std::string command;
    std::string name;
    std::string version;
    std::string hex;
    for (std::string line; std::getline(std::cin, line);) {
        std::istringstream in(line);
        hex.clear();
        in >> command >> name >> version >> hex;
        answer(all, command, name, version, hex);
        std::fflush(stdout);
    }
    return 0;
}
