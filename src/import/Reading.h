#pragma once
// One read of a data file. A reader is a function of its input: the file and the reader
// parameters (ReadInput) go in; the new data set's description and its work files come out,
// built beside the data set on show and never in its place. The work files stay without a
// name until the import road commits the data set; a refusal records its message instead.
//
//   Reading r(input);
//   LoadResult got = ReadDZT(r);        // r.ds, r.workFile(...), or r.refusal()
//
// The import road (DataSetState.h) checks the description whole and then commits it at once.
#include <cstdint>
#include <optional>
#include <string>

#include "core/CommonSettings.h"
#include "import/FileIO.h"
#include "import/LoadResult.h"
#include "platform/Ui.h"

namespace tq::import {

// Who runs a reader: File > Import, or the re-import after the down-sampling changed.
enum class ReadRoad { Import, ReImport };

// The reader parameters a read takes from the settings in force when it starts.
struct ReadOptions {
    int16_t NewDS = 1;                          // down-sampling step
    DownSampling DS_Mode = DownSampling::Mean;  // down-sampling method
    bool PadZero = true;                        // power-of-two fit upwards (zero padding)
    int32_t TraceLength = 1024;                 // the length chosen in the Options: a WAVE is cut into it
    bool EraSeg2 = false;                       // a SEG-2 file is read as SPRScan ERA
};

// The stop request of one read: the progress window's Stop sets it, and the reader tests it
// before every trace. Each read has its own, so a Stop never reaches another read.
struct StopRequest {
    bool requested = false;
};

// The work files of a data set: temp.sp, and temp_l.sp and temp_r.sp for a stereo WAVE.
enum class WorkChannel { Mono = 0, Left = 1, Right = 2 };

struct ReadInput {
    std::string path;          // the file read (SourcePath)
    std::string fileName;      // the file chosen (FileName; the DAT header lies beside it)
    std::string fileTitle;     // its name without folder
    std::string importPath;    // ImportPath: what a re-import reads again
    ReadRoad road = ReadRoad::Import;
    ReadOptions options;
    // The names the work files take when the data set is committed (TempFile, TempFileL,
    // TempFileR).
    std::string workFiles[3];
    // Stop pressed in the progress window of this read.
    StopRequest stop;
};

// A message a refusal gives.
struct ReadMessage {
    std::string text;
    platform::MsgIcon icon = platform::MsgIcon::Critical;
};

class Reading {
public:
    explicit Reading(ReadInput input);
    Reading(const Reading&) = delete;
    Reading& operator=(const Reading&) = delete;

    const ReadInput& in() const { return in_; }
    const ReadOptions& opt() const { return in_.options; }
    // The read's own stop request (ImportProgress hands it to the progress window's Stop).
    StopRequest& stopRequest() { return in_.stop; }
    bool stopped() const { return in_.stop.requested; }

    // The new data set's description. It starts from the input: SourcePath, ImportPath,
    // FileName, FileTitle, the work files' names, DS_Mode, PadZero and IsEraSeg2, with
    // Sp_Samples the trace length in force.
    DataSet ds;
    // The O-scope's vertical reference a waveform sheet or a sample list brings with it.
    std::optional<float> Reference;

    // The new work file of a channel, begun on first use beside the file of that name, which
    // stays as it is until the commit. Check ok() before writing.
    WorkFileWriter& workFile(WorkChannel c);
    // A work file was begun and completed (close()) for the channel.
    bool hasWorkFile(WorkChannel c) const { return begun_[int(c)] && files_[int(c)].completed(); }
    // Gives every completed work file its name, all of them or none: when one cannot take its
    // name the files of those names are as they were (false; the message is the import road's).
    // Work files not begun are left alone.
    bool commitWorkFiles();
    // Drops every work file begun: the files of those names stay as they are.
    void discardWorkFiles();

    // The failure roads of a reader: each records the refusal and gives the reader's result.
    // A work file that could not be written is the reason of any failure that follows it: the
    // refusal then names that file and the cause, and the result is WriteFailed.
    LoadResult fail();                             // "File corrupted!", critical icon
    LoadResult fail(const std::string& cause);     // the same, the cause on a second line
    LoadResult refuse(const std::string& message, platform::MsgIcon icon = platform::MsgIcon::Information);
    LoadResult failQuiet();                        // no message (the reader gave its own)
    LoadResult failWrite();                        // "Cannot write file!" and the work file
    const std::optional<ReadMessage>& refusal() const { return refusal_; }
    void setRefusal(ReadMessage m) { refusal_ = std::move(m); }

    // Samples that the work files hold as 0 for being NaN, infinite or beyond kMaxSample.
    int64_t nonFiniteSamples() const;

private:
    bool failedWriting();
    ReadInput in_;
    WorkFileWriter files_[3];
    bool begun_[3] = {false, false, false};
    std::optional<ReadMessage> refusal_;
};

} // namespace tq::import
