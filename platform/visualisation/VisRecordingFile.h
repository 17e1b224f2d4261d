#ifndef PLATFORM_VISUALISATION_VISRECORDINGFILE_H
#define PLATFORM_VISUALISATION_VISRECORDINGFILE_H

// The recording file of the event recorder: one record per line, written
// with line feeds only. The writer's lines (formatEventRecord and the fixed
// texts below) and the line reader (RecordingReader) live here; the recorder
// decides when to write and what the reader's results mean.

#include "platform/display/VisEvent.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace visrec {

// The two comment lines at the top of every recording are msg::kCommentLine1
// and msg::kCommentLine2 (Messages.h).

/// The header: version (always 0), instance path below the root, date (the
/// C library's ctime text without its line feed) and recording file name.
std::string formatHeaderRecord(std::string const& instance, char const* ctimeText, std::string const& fileName);
/// The time base record of `ticksPerSecond`, written in full.
std::string formatTimeBaseRecord(std::uint64_t ticksPerSecond);
/// The end record of a run that terminated normally.
std::string formatEndRecord(std::uint64_t stamp);

/// Writes into `out` the E record of `event` with its stamp, instruction
/// count and region name, followed by `suffix` ("\n" in the file, "" in a
/// message). A type outside 0 ... 6 is written "None" and the answer is
/// false, so that the caller can report it. `out` keeps its capacity, so a
/// caller that reuses it allocates only for its longest line.
bool formatEventRecord(std::string& out, std::uint64_t stamp, std::uint64_t instructions, VisEvent const& event,
                       char const* regionName, char const* suffix);

/// One event loaded for playback, in file order.
struct PlaybackEntry
{
    std::uint64_t stamp;
    std::uint64_t instructions;
    VisEvent event;
};

/// What the reader needs from its owner: the messages (texts complete, with
/// their line feed), the region names and the time base.
class ReaderClient
{
public:
    virtual ~ReaderClient();
    virtual void readerMessage(std::string const& text, std::int32_t severity) = 0;
    /// The region registered under `name`; false for an unknown name.
    virtual bool findRegion(std::string const& name, VisRegion*& region) = 0;
    /// A valid time base record: N ticks per second.
    virtual void setTimeBase(std::uint64_t ticksPerSecond) = 0;
    /// Whether the "setting playback time base" note is wanted.
    virtual bool wantsNotes() const = 0;
};

/// Reads a recording into a list of entries. Bytes outside ASCII are
/// neither white space, letters nor digits; no content, however malformed,
/// makes it read outside the line it is given or stop: a bad record is
/// reported and skipped or loaded with the parts it could read.
class RecordingReader
{
public:
    /// Bytes of one read, terminator included: a longer line is taken in
    /// pieces of kBufferSize - 1 characters, each counted as a line.
    static constexpr std::size_t kBufferSize = 4096;

    /// `fileName` is the name messages give, as the user wrote it.
    RecordingReader(ReaderClient& client, std::string fileName, std::vector<PlaybackEntry>& entries);

    /// Opens the file for reading and handles each line piece in turn;
    /// false, with nothing read, when it cannot be opened or is no regular
    /// file (a FIFO, a device, a directory).
    bool readFile();
    /// Handles one line piece (changed in place: cut and trimmed) with its
    /// line number from 1.
    void readLine(char* line, int lineNumber);

private:
    void readTimeBase(char const* text, int lineNumber);
    void readEvent(char const* text, int lineNumber);
    void report(char const* format, int lineNumber, char const* text);
    void reportCharacter(int lineNumber, unsigned char c);

    ReaderClient& client_;
    std::string fileName_;
    std::vector<PlaybackEntry>& entries_;
    std::string message_;
};

}  // namespace visrec

#endif
