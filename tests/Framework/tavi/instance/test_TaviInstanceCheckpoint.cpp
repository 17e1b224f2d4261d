#include "Framework/tavi/TaviErrorException.h"
#include "Framework/tavi/TaviOutgoingRequest.h"
#include "Framework/tavi/instance/TaviInstance.h"
#include "Framework/tavi/instance/TaviInstanceCheckpoint.h"
#include "Framework/tavi/instance/TaviRequestOrigin.h"

#include "support/TaviTestRouter.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tavi {
namespace q0lyn {
namespace {
namespace checkpoint_test {

/// A checkpoint delegate that records the directories it is given and
/// answers a chosen code and reason.
struct DirectoryRecorder
{
    std::vector<std::string> directories;
    TaviErrorCode result = E_ok;
    std::string reason;

    static TaviErrorCode record(void* context, std::string const& directory, std::string& reason)
    {
        auto* self = static_cast<DirectoryRecorder*>(context);
        self->directories.push_back(directory);
        reason = self->reason;
        return self->result;
    }
    TaviInstanceCheckpoint::SaveDelegate delegate() { return {this, &record}; }
};

/// A target instance and a client instance on one router.
class CheckpointTest : public ::testing::Test
{
protected:
    /// Calls `method` on instance `instId` from the client; a null
    /// `directory` leaves the argument out. The response stays in `request`.
    void call(TaviOutgoingRequest& request, uint64_t instId, char const* method, std::string const* directory)
    {
        request.beginRequest(method, instId);
        if (directory != nullptr)
            request.params().member("checkpointDir").writeString(*directory);
        client.taviCallNoThrow.call(request);
    }

    static bool hasNullResult(TaviOutgoingRequest const& request)
    {
        TaviValue result = TaviValue::makeU64(1);
        request.getResultReader().readValue(result);
        return result.getType() == TaviValue::Null;
    }

    TaviTestRouter router;
    TaviInstance target{&router, "target", TaviInstance::THROW_ON_ERROR};
    TaviInstance client{&router, "client", TaviInstance::THROW_ON_ERROR};
};

TEST_F(CheckpointTest, RequestsReachTheDelegatesAndTheirCodesTheCaller)
{
    struct Case
    {
        char const* name;
        char const* method;
        bool withDirectory;
        bool setDelegates;
        TaviErrorCode delegateResult;
        char const* delegateReason;
        int32_t expectedCode;
        char const* expectedMessage;
        size_t expectedSaves;
        size_t expectedRestores;
    };
    const Case cases[] = {
        {"save succeeds", "checkpoint_save", true, true, E_ok, "", E_ok, "", 1, 0},
        {"restore succeeds", "checkpoint_restore", true, true, E_ok, "", E_ok, "", 0, 1},
        {"save without directory", "checkpoint_save", false, true, E_ok, "", E_missing_mandatory_argument,
         "Missing mandatory argument.", 0, 0},
        {"restore fails", "checkpoint_restore", true, true, E_error_restoring_checkpoint, "",
         E_error_restoring_checkpoint, "Failed to restore checkpoint", 0, 1},
        {"restore fails and says why", "checkpoint_restore", true, true, E_error_restoring_checkpoint,
         "top.ram: '/c/top.ram-data' cannot be opened: No such file or directory", E_error_restoring_checkpoint,
         "Failed to restore checkpoint: top.ram: '/c/top.ram-data' cannot be opened: No such file or directory", 0, 1},
        {"save fails with any code", "checkpoint_save", true, true, E_io_error, "", E_io_error,
         "Failed to save checkpoint", 1, 0},
        {"save fails and says why", "checkpoint_save", true, true, E_error_saving_checkpoint,
         "top.ram: '/c/top.ram-data' cannot be written: No space left on device", E_error_saving_checkpoint,
         "Failed to save checkpoint: top.ram: '/c/top.ram-data' cannot be written: No space left on device", 1, 0},
        {"save without delegate", "checkpoint_save", true, false, E_ok, "", E_not_implemented,
         "Failed to save checkpoint", 0, 0},
        {"restore without delegate", "checkpoint_restore", true, false, E_ok, "", E_not_implemented,
         "Failed to restore checkpoint", 0, 0},
    };
    const std::string directory = "/tmp/ckpt dir";
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        TaviInstance owner(&router, "owner", TaviInstance::THROW_ON_ERROR);
        TaviInstanceCheckpoint checkpoint(&owner);
        DirectoryRecorder saves;
        DirectoryRecorder restores;
        saves.result = c.delegateResult;
        restores.result = c.delegateResult;
        saves.reason = c.delegateReason;
        restores.reason = c.delegateReason;
        if (c.setDelegates) {
            checkpoint.setSaveDelegate(saves.delegate());
            checkpoint.setRestoreDelegate(restores.delegate());
        }

        TaviOutgoingRequest request;
        call(request, owner.getInstId(), c.method, c.withDirectory ? &directory : nullptr);

        EXPECT_EQ(c.expectedCode, request.getErrorCode());
        if (c.expectedCode == E_ok)
            EXPECT_TRUE(hasNullResult(request));
        else
            EXPECT_EQ(c.expectedMessage, request.getErrorMessage());
        EXPECT_EQ(c.expectedSaves, saves.directories.size());
        EXPECT_EQ(c.expectedRestores, restores.directories.size());
        for (std::string const& d : saves.directories)
            EXPECT_EQ(directory, d);
        for (std::string const& d : restores.directories)
            EXPECT_EQ(directory, d);
    }
}

TEST_F(CheckpointTest, DirectoryOfTheWrongTypeIsRefused)
{
    TaviInstanceCheckpoint checkpoint(&target);
    DirectoryRecorder saves;
    checkpoint.setSaveDelegate(saves.delegate());

    TaviOutgoingRequest request;
    request.beginRequest("checkpoint_save", target.getInstId());
    request.params().member("checkpointDir").writeU64(5);
    client.taviCallNoThrow.call(request);

    EXPECT_EQ(E_argument_type_mismatch, request.getErrorCode());
    EXPECT_TRUE(saves.directories.empty());
}

/// A checkpoint directory is a path on this host: a peer on another host may
/// not name one; this process and peers on this host may.
TEST_F(CheckpointTest, OnlyPeersOnThisHostNameCheckpointDirectories)
{
    struct Case
    {
        char const* name;
        bool fromPeer;
        bool loopback;
        char const* method;
        int32_t expectedCode;
        char const* expectedMessage;
        size_t expectedCalls;
    };
    const Case cases[] = {
        {"this process", false, false, "checkpoint_save", E_ok, "", 1},
        {"peer on this host", true, true, "checkpoint_restore", E_ok, "", 1},
        {"peer on another host saves", true, false, "checkpoint_save", 0xE110,
         "checkpoint_save is not available to peers on other hosts", 0},
        {"peer on another host restores", true, false, "checkpoint_restore", 0xE110,
         "checkpoint_restore is not available to peers on other hosts", 0},
    };
    TaviInstanceCheckpoint checkpoint(&target);
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        DirectoryRecorder calls;
        checkpoint.setSaveDelegate(calls.delegate());
        checkpoint.setRestoreDelegate(calls.delegate());
        TaviRequestOrigin origin;
        origin.peerAddress = c.loopback ? "127.0.0.1:40000" : "10.0.0.7:40312";
        origin.loopback = c.loopback;
        TaviRequestOriginScope scope(c.fromPeer ? &origin : nullptr);

        const std::string directory = "/tmp/cp";
        TaviOutgoingRequest request;
        call(request, target.getInstId(), c.method, &directory);
        EXPECT_EQ(c.expectedCode, request.getErrorCode());
        EXPECT_EQ(c.expectedMessage, request.getErrorMessage());
        EXPECT_EQ(c.expectedCalls, calls.directories.size());
    }
}

TEST_F(CheckpointTest, ACallUsesTheDelegateSetLast)
{
    TaviInstanceCheckpoint checkpoint(&target);
    DirectoryRecorder first;
    DirectoryRecorder second;
    second.result = E_error_saving_checkpoint;
    checkpoint.setSaveDelegate(first.delegate());
    checkpoint.setSaveDelegate(second.delegate());

    const std::string directory = "d";
    TaviOutgoingRequest request;
    call(request, target.getInstId(), "checkpoint_save", &directory);

    EXPECT_EQ(E_error_saving_checkpoint, request.getErrorCode());
    EXPECT_TRUE(first.directories.empty());
    EXPECT_EQ(std::vector<std::string>{"d"}, second.directories);
}

TEST_F(CheckpointTest, SecondAttachThrowsAndRegistersNothingAgain)
{
    TaviInstanceCheckpoint checkpoint(&target);
    TaviInstance other(&router, "other", TaviInstance::THROW_ON_ERROR);
    try {
        checkpoint.attachTo(&other);
        FAIL() << "no exception";
    } catch (TaviInternalError const& e) {
        EXPECT_EQ("Checkpoint add-on already attached to an Tavi instance", e.getMessage());
    }
    EXPECT_EQ(&target, checkpoint.getInstance());

    // The other instance got no checkpoint functions.
    const std::string directory = "d";
    TaviOutgoingRequest request;
    call(request, other.getInstId(), "checkpoint_save", &directory);
    EXPECT_EQ(E_function_not_supported_by_instance, request.getErrorCode());
}

TEST_F(CheckpointTest, SecondAddOnForOneInstanceFailsAndTheFirstKeepsWorking)
{
    TaviInstanceCheckpoint first(&target);
    DirectoryRecorder saves;
    first.setSaveDelegate(saves.delegate());
    try {
        TaviInstanceCheckpoint second(&target);
        FAIL() << "no exception";
    } catch (TaviInternalError const& e) {
        EXPECT_EQ("TaviFunctionDecoder::registerFunction(checkpoint_save): function is already registered",
                  e.getMessage());
    }

    const std::string directory = "still here";
    TaviOutgoingRequest request;
    call(request, target.getInstId(), "checkpoint_save", &directory);
    EXPECT_EQ(E_ok, request.getErrorCode());
    EXPECT_EQ(std::vector<std::string>{"still here"}, saves.directories);
}

}  // namespace checkpoint_test
}  // namespace
}  // namespace q0lyn
}  // namespace tavi
