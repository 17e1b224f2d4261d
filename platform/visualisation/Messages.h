#ifndef PLATFORM_VISUALISATION_MESSAGES_H
#define PLATFORM_VISUALISATION_MESSAGES_H

// Texts of the event recorder and its recording file, each exactly as the
// system prints it. File names, record texts and numbers travel as arguments
// of the formats below, never as formats. "%s" first is the recorder's
// instance path below the top component, except in the reader's messages,
// where it is the playback file name as the parameter gives it and "%d" the
// line number.

namespace visrec {
namespace msg {

// The recording file's fixed lines.
constexpr char const kCommentLine1[] = "# This is a VisEventRecording recording file. See VisEventRecorder.quenta for "
                                       "details. This line is a comment. Feel free to edit this file.\n";
constexpr char const kCommentLine2[] =
    "# E record: E eventType, keysym, rel_x, rel_y, abs_x, abs_y, button, region_name\n";
constexpr char const kHeaderRecord[] = "H 0x%08x, %s, %*.*s, %s # version, instance, date, original_filename\n";
constexpr char const kTimeBaseRecord[] = "T %llu # timebase 1/N seconds for 1Hz master clock\n";
constexpr char const kEventRecord[] = "E %10llu %10llu %-15s 0x%02x %4d %4d %4d %4d %d %s%s";
constexpr char const kEndRecord[] = "Z %10llu # simulation terminated\n";

// Reader (severity error unless noted).
constexpr char const kReaderOpenFailed[] =
    "%s: initPlayback(): error while opening file '%s' for reading, disabling playback\n";
/// File, line, the character ('?' when not printable), its code.
constexpr char const kUnknownRecord[] = "%s:%d: unknown '%c'-record (ASCII 0x%02X) in VisEventRecorder recording file "
                                        "(see VisEventRecord.quenta for details)\n";
constexpr char const kTimeBaseSyntax[] = "%s:%d: syntax error in time base (T) record '%s'\n";
/// Severity info, with verbose.
constexpr char const kSettingTimeBase[] = "%s:%d: setting playback time base to %llu\n";
constexpr char const kTimestampBackwards[] = "%s:%d: timestamp goes backwards in time in event (E) record '%s'\n";
constexpr char const kUnknownEventType[] = "%s:%d: unknown event type '%s' in E record\n";
constexpr char const kEventSyntax[] = "%s:%d: syntax error in event (E) record '%s'\n";
constexpr char const kUnknownRegion[] = "%s:%d: unknown region name '%s' in E record\n";

// Recorder.
constexpr char const kUnknownType[] = "%s: formatEventRecord(): unknown type %d\n";
constexpr char const kRecordingEnabled[] = "%s: recording to file '%s' enabled\n";
constexpr char const kPlaybackEnabled[] = "%s: playback from file '%s' enabled\n";
/// Recording and playback name one file: recording is refused.
constexpr char const kRecordingIsPlayback[] =
    "%s: recording file '%s' is also the playback file, disabling recording\n";
constexpr char const kAppendFailed[] =
    "%s: appendToFile(): error while opening file '%s' for mode '%s', disabling recording\n";
/// The file took only part of a record (full file system, size limit).
constexpr char const kWriteFailed[] = "%s: appendToFile(): error while writing file '%s', disabling recording\n";
constexpr char const kRec[] = "%s: REC: %s";
constexpr char const kPlayInit[] = "%s: PLAYINIT[%3d]: %s\n";
constexpr char const kPlay[] = "%s: PLAY[%3d]: i=%10llu %s\n";
constexpr char const kCountsDiffer[] =
    "%s: PLAY[%3d]: recorded/playback instruction counts differ by %lld instructions: increase recordingTimeBase "
    "value and re-record: (i=%10llu %s)\n";
constexpr char const kReverseTimeflow[] = "%s: reverse timeflow: %llu < %llu (but should be >=)\n";
constexpr char const kStartingPlaybackTimer[] = "%s: starting playback timer (interval=%u)\n";
constexpr char const kLongWait[] = "%s: playbackTimerCallback: restarting timer (interval=%u, long wait, no event)\n";
constexpr char const kEmitting[] = "%s: playbackTimerCallback: emitting messages for timestamp %llu\n";
constexpr char const kRestarting[] = "%s: playbackTimerCallback: restarting timer (interval=%u)\n";

}  // namespace msg
}  // namespace visrec

#endif
