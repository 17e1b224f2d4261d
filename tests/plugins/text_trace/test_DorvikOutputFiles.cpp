// Where a trace goes: the standard streams, a file that is made private, a
// pipe or character device as it is, never through a symbolic link.
#include "plugins/text_trace/Dorvik.h"
#include "plugins/text_trace/TraceStream.h"

#include "DorvikTestSupport.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace test_dorvik_output_files {

using namespace dorvik_test;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;
using zg_test::ScopedEnv;
using zg_test::TempDir;

TEST(DorvikOutputFiles, SplitsTraceFileNames)
{
    struct Case
    {
        char const* name;
        char const* defaultName;
        char const* stem;
        char const* extension;
    };
    Case const cases[] = {
        {"", "pellam.log", "pellam", ".log"},
        {"out/", "pellam.log", "out/pellam", ".log"},
        {"run.1/trace", "pellam.log", "run.1/trace", ""},
        {"trace.txt", "pellam.log", "trace", ".txt"},
        {"trace", "pellam.log", "trace", ""},
        {"logs\\", "pellam.log", "logs\\pellam", ".log"},
        {"a.b.c", "pellam.log", "a.b", ".c"},
        {"", "", "", ""},
        {"dir/", "", "dir/", ""},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        auto const [stem, extension] = Dorvik::splitTraceFileName(c.name, c.defaultName);
        EXPECT_EQ(stem, c.stem);
        EXPECT_EQ(extension, c.extension);
    }
}

TEST(DorvikOutputFiles, ChoosesTheStream)
{
    TempDir dir("dorvik");
    {
        ScopedEnv unset("RUVO_PELLAM_LOG", nullptr);
        EXPECT_EQ(instantiate({})->stream()->file(), stdout);
        EXPECT_EQ(instantiate({text(0, "STDOUT")})->stream()->file(), stdout);
        EXPECT_EQ(instantiate({text(0, "STDERR")})->stream()->file(), stderr);
    }
    {
        ScopedEnv empty("RUVO_PELLAM_LOG", "");
        EXPECT_EQ(instantiate({})->stream()->file(), stdout);
    }
    {
        // Lower case is a file name like any other.
        std::string const lower = dir.file("stdout");
        Instance instance = instantiate({text(0, lower)});
        instance->stream()->write("x\n", 2);
        instance.reset();
        EXPECT_EQ(readFile(lower), "x\n");
    }
    {
        std::string const logged = dir.file("from-env.log");
        ScopedEnv log("RUVO_PELLAM_LOG", logged.c_str());
        Instance instance = instantiate({});
        ASSERT_NE(instance->stream(), nullptr);
        EXPECT_EQ(instance->stream()->name(), logged);
        // An explicit trace file wins over the variable.
        EXPECT_EQ(instantiate({text(0, "STDERR")})->stream()->file(), stderr);
    }
    {
        std::string const bad = dir.file("none/x.log");
        ScopedEnv log("RUVO_PELLAM_LOG", bad.c_str());
        CaptureStderr();
        Instance instance = instantiate({});
        EXPECT_EQ(GetCapturedStderr(), "Error: Failed to open trace-file '" + bad + "' (from RUVO_PELLAM_LOG)\n");
        EXPECT_EQ(instance->stream(), nullptr);
    }
}

TEST(DorvikOutputFiles, TraceFilesArePrivateAndEmptied)
{
    TempDir dir("dorvik");
    std::string const fresh = dir.file("fresh.log");
    {
        Instance instance = instantiate({text(0, fresh)});
        ASSERT_NE(instance->stream(), nullptr);
    }
    struct stat status
    {};
    ASSERT_EQ(stat(fresh.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);

    std::string const old = dir.write("old.log", "an earlier trace\n");
    {
        Instance instance = instantiate({text(0, old)});
        instance->stream()->write("new\n", 4);
    }
    EXPECT_EQ(readFile(old), "new\n");
}

TEST(DorvikOutputFiles, RefusesLinksAndDirectories)
{
    TempDir dir("dorvik");
    std::string const target = dir.write("precious", "keep me\n");
    std::string const link = dir.file("trace.log");
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    std::string const dangling = dir.file("dangling.log");
    ASSERT_EQ(symlink(dir.file("nowhere").c_str(), dangling.c_str()), 0);
    for (std::string const& path : std::vector<std::string>{link, dangling, dir.path()}) {
        SCOPED_TRACE(path);
        CaptureStderr();
        Instance instance = instantiate({text(0, path)});
        EXPECT_EQ(GetCapturedStderr(), "Error: Failed to open trace-file '" + path + "'\n");
        EXPECT_EQ(instance->stream(), nullptr);
    }
    EXPECT_EQ(readFile(target), "keep me\n");
    EXPECT_NE(access(dir.file("nowhere").c_str(), F_OK), 0);
}

TEST(DorvikOutputFiles, WritesDevicesAndPipesAsTheyAre)
{
    {
        Instance instance = instantiate({text(0, "/dev/null")});
        ASSERT_NE(instance->stream(), nullptr);
        instance->stream()->write("gone\n", 5);
    }
    TempDir dir("dorvik");
    std::string const fifo = dir.file("trace.fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // A reader sharing none of our code; the instance's open waits for it.
    std::string const command = "python3 -c \"import sys; sys.stdout.write(open(sys.argv[1]).read().upper())\" " + fifo;
    std::FILE* reader = popen(command.c_str(), "r");
    ASSERT_NE(reader, nullptr);
    {
        Instance instance = instantiate({text(0, fifo)});
        ASSERT_NE(instance->stream(), nullptr);
        instance->stream()->write("streamed line\n", 14);
    }
    char received[64] = {};
    std::size_t const count = std::fread(received, 1, sizeof received - 1, reader);
    EXPECT_EQ(pclose(reader), 0);
    EXPECT_EQ(std::string(received, count), "STREAMED LINE\n");
}

// Steps composed in a file stream's own block: each full block reaches the
// file while the run goes on, the rest when the stream is flushed, every
// byte once and in order. A standard stream hands each commit to stdio at
// once, so its lines keep their place among other output.
TEST(DorvikOutputFiles, AStreamWritesItsFullBlocksAndTheRestWhenFlushed)
{
    TempDir dir("dorvik");
    std::string const path = dir.file("blocks.log");
    std::shared_ptr<dorvik::TraceStream> stream = dorvik::TraceStream::openFile(path);
    ASSERT_NE(stream, nullptr);
    std::string expected;
    std::string const line = "0 ps MR4 0000000000002000 04030201\n";
    while (expected.size() < 2 * dorvik::TraceStream::kFileBlock + 100) {
        stream->text().append(line);
        stream->commit();
        expected += line;
    }
    std::size_t const written = readFile(path).size();
    EXPECT_GE(written, 2 * dorvik::TraceStream::kFileBlock);
    EXPECT_LT(written, expected.size());
    stream->flush();
    EXPECT_EQ(readFile(path), expected);

    std::shared_ptr<dorvik::TraceStream> const out = dorvik::TraceStream::standardOutput();
    testing::internal::CaptureStdout();
    out->text().append("0 ps IT (1) 00008000\n");
    out->commit();
    std::printf("between\n");
    out->write("0 ps R r0 12345678\n", 19);
    out->flush();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "0 ps IT (1) 00008000\nbetween\n0 ps R r0 12345678\n");
}

// A run ended by exit() (a fatal error) with the trace never released keeps
// the trace's last bytes, as a stdio stream would. Run in a child.
void exitWithTheStreamOpen(std::string const& path)
{
    // Never released, as a plug-in the run did not get to release.
    auto* const kept = new std::shared_ptr<dorvik::TraceStream>(dorvik::TraceStream::openFile(path));
    if (*kept == nullptr)
        std::exit(3);
    std::shared_ptr<dorvik::TraceStream> gone = dorvik::TraceStream::openFile(path + ".gone");
    gone->write("released\n", 9);
    gone.reset();
    (*kept)->text().append("0 ps IT (1) 00008000\n");
    (*kept)->commit();
    std::exit(0);
}

TEST(DorvikOutputFiles, ExitWritesWhatAFileStreamStillKeeps)
{
    TempDir dir("dorvik");
    std::string const path = dir.file("exit.log");
    EXPECT_EXIT(exitWithTheStreamOpen(path), testing::ExitedWithCode(0), "");
    EXPECT_EQ(readFile(path), "0 ps IT (1) 00008000\n");
    EXPECT_EQ(readFile(path + ".gone"), "released\n");
}

TEST(DorvikOutputFiles, AFailedWriteIsReportedOncePerStream)
{
    std::shared_ptr<dorvik::TraceStream> full = dorvik::TraceStream::openFile("/dev/full");
    ASSERT_NE(full, nullptr);
    std::string const block(1 << 16, 'x');
    CaptureStderr();
    full->write(block.data(), block.size());
    full->write(block.data(), block.size());
    full->flush();
    full.reset();
    EXPECT_EQ(GetCapturedStderr(), "Error: Failed to write trace-file '/dev/full'\n");

    // A short write that the buffer hides until the stream is flushed.
    full = dorvik::TraceStream::openFile("/dev/full");
    CaptureStderr();
    full->write("E 1\n", 4);
    full->flush();
    EXPECT_EQ(GetCapturedStderr(), "Error: Failed to write trace-file '/dev/full'\n");
}

// A trace streamed into a pipe whose reader goes away fails like a full disk:
// reported once, the run going on. Run in a child, which SIGPIPE would end.
void writeAfterTheReaderLeft(std::string const& fifo)
{
    int const readEnd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    if (readEnd < 0)
        std::exit(2);
    std::shared_ptr<dorvik::TraceStream> stream = dorvik::TraceStream::openFile(fifo);
    if (stream == nullptr)
        std::exit(3);
    stream->write("read\n", 5);
    stream->flush();
    close(readEnd);
    std::string const block(1 << 17, 'x');
    stream->write(block.data(), block.size());
    stream->write(block.data(), block.size());
    stream->flush();
    stream.reset();
    std::fprintf(stderr, "run goes on\n");
    std::exit(0);
}

TEST(DorvikOutputFiles, APipeWhoseReaderLeftFailsLikeAFullDisk)
{
    TempDir dir("dorvik");
    std::string const fifo = dir.file("trace.fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EXIT(writeAfterTheReaderLeft(fifo), testing::ExitedWithCode(0),
                "^Error: Failed to write trace-file '" + fifo + "'\nrun goes on\n$");
}

}  // namespace test_dorvik_output_files
