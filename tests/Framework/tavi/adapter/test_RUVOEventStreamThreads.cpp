// A program of its own, built and run under ThreadSanitizer too: a stream's
// options change while another thread emits through it.
#include "Framework/tavi/TaviIncomingRequest.h"
#include "Framework/tavi/TaviU64Json.h"
#include "Framework/tavi/TaviValue.h"
#include "Framework/tavi/adapter/RUVOEventStream.h"
#include "Framework/tavi/instance/TaviEventSourceRecord.h"
#include "Framework/tavi/instance/TaviInstance.h"

#include "support/TaviTestMessages.h"
#include "support/TaviTestRouter.h"
#include "tests/support/FakeEventClass.h"

#include <atomic>
#include <cstdint>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using tavi::q0lyn::TaviValue;

// "useByteArray" switched back and forth while records with a field of
// variable size are emitted: every event holds that field whole in one of
// the two forms, the bytes as a ByteArray alone or as a U64Array beside
// their "__size", never a mixture of the two.
TEST(RUVOEventStreamThreads, OptionsSetWhileRecordsAreEmittedGiveWholeEvents)
{
    zg_test::FakeEventClass eventClass({{"data", RUVO::v1::kFieldUnsigned, 0, 4, {}}});
    tavi::q0lyn::TaviEventSourceRecord source;
    source.addField("data", "uint", 0, "");
    tavi::q0lyn::TaviTestRouter router;
    tavi::q0lyn::TaviInstance sender(&router, "test.sender", tavi::q0lyn::TaviInstance::THROW_ON_ERROR);
    std::mutex mutex;
    std::map<std::string, int> seen;
    router.filter = [&](uint64_t const* message) {
        std::vector<uint64_t> const words(message, message + tavi::q0lyn::getU64JsonValueSize(message[0]));
        if ((message[0] >> 56) != 0xE1 ||
            tavi::q0lyn::TaviIncomingRequest(words.data(), words.size()).getMethodName() != "ec_INSN")
            return true;
        std::string const text = tavi::q0lyn::jsonText(words);
        std::lock_guard<std::mutex> lock(mutex);
        ++seen[text.substr(text.find("\"fields\""))];
        return false;
    };
    RUVOEventStream stream(&eventClass, nullptr);
    stream.setProperties(&sender, &source, 0, "ec_INSN", 0, false);

    constexpr int kRecords = 2000;
    std::atomic<bool> emitting{true};
    std::thread setter([&] {
        bool useByteArray = false;
        while (emitting.load()) {
            std::string error;
            EXPECT_EQ(tavi::q0lyn::E_ok,
                      stream.setOptions({{"useByteArray", TaviValue::makeBool(useByteArray)}}, false, error));
            useByteArray = !useByteArray;
            std::this_thread::yield();
        }
    });
    // Three bytes of data behind their stored size.
    uint8_t const record[8] = {0, 0, 3, 0, 0xAA, 0xBB, 0xCC, 0};
    for (int i = 0; i < kRecords; ++i)
        RUVOEventStream::onTraceRecord(&stream, &eventClass, record);
    emitting.store(false);
    setter.join();
    router.filter = nullptr;

    std::map<std::string, int> mixed = seen;
    int whole = 0;
    // The ByteArray (header word 0xCB00000000000003 and the bytes) as the
    // test's JSON text shows it, and the U64Array.
    for (char const* form : {R"("fields":{"data":{"__u8a":[14627691589699371011,13417386]}},"esId":0,"sInstId":2}})",
                             R"("fields":{"data__size":3,"data":[13417386]},"esId":0,"sInstId":2}})"}) {
        whole += mixed[form];
        mixed.erase(form);
    }
    EXPECT_EQ(kRecords, whole);
    EXPECT_EQ((std::map<std::string, int>{}), mixed);
}

}  // namespace
