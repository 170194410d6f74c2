#include "import/DataSetState.h"

#include <sys/stat.h>

#include <cmath>

#include "core/CommonSettings.h"
#include "core/Notices.h"
#include "core/NumText.h"
#include "core/Settings.h"
#include "core/TraceGeometry.h"
#include "core/WorkFile.h"
#include "import/FileIO.h"
#include "import/FileKinds.h"
#include "import/OwnFile.h"
#include "import/ReaderToolkit.h"
#include "import/ReadSEG2.h"
#include "import/Readers.h"
#include "platform/ProgramFolder.h"
#include "platform/Ui.h"

namespace tq::import {

namespace {

const char* const kWorkFileNames[3] = {"temp.sp", "temp_l.sp", "temp_r.sp"};

// Whether the description of a read is one a data set can have: every check of the new data
// set, before anything on show changes. A header whose sampling rate or full scale no file can
// have is damaged, whichever reader took it: no axis or readout is made from it.
bool WholeAndValid(const Reading& r) {
    const DataSet& d = r.ds;
    if (!PossibleSampleRate(d.SampleRate) || !PossibleFullScale(d.FullScale)) return false;
    if (d.Sp_Samples < 1 || d.Sp_Samples > kLongestTraceLength || d.NoTraces < 1) return false;
    // The work file the views read (of a stereo WAVE: each) holds every trace counted.
    const bool stereo = r.hasWorkFile(WorkChannel::Left);
    if (stereo ? !r.hasWorkFile(WorkChannel::Right) : !r.hasWorkFile(WorkChannel::Mono)) return false;
    return static_cast<int64_t>(d.NoTraces) * d.Sp_Samples * 4 <= d.TempFileLen;
}

// The message of a refusal, and the notice that a read was refused.
void giveRefusal(const Reading& r) {
    if (const auto& m = r.refusal()) platform::MsgBox(m->text, kMsgTitle, m->icon);
    notices().DataSetRefused();
}

NewDataSet refused(std::unique_ptr<Reading> r, LoadResult result) {
    r->discardWorkFiles();
    if (result != LoadResult::Stopped) giveRefusal(*r);
    NewDataSet n;
    n.result = result;
    return n;
}

// Whether a read is possible at all: a file that is gone, a folder (a source that became one
// before a re-import), a file that is no file of data (a fifo, a device, a socket) or one that
// cannot be opened for reading is refused with a message that says so, before any reader opens
// it, so a fifo never blocks the read.
std::optional<std::string> unreadable(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return "The file cannot be found:\n" + path;
    if (S_ISDIR(st.st_mode)) return "This is a folder, not a data file:\n" + path;
    if (!S_ISREG(st.st_mode)) return "This is not a file that can be read:\n" + path;
    SourceFile probe;
    if (!probe.open(path)) return "The file cannot be read (no permission):\n" + path;
    return std::nullopt;
}

void setKind(DataSet& d, const FileKindRow* row) {
    for (const FileKindRow& k : fileKinds()) d.*(k.flag) = kFalse;
    if (row) d.*(row->flag) = kTrue;
}

} // namespace

std::vector<std::string> ReadChangeTexts() {
    const auto& d = cs().ds;
    std::vector<std::string> t;
    if (!d.ShortFile.empty()) t.push_back(d.ShortFile);
    if (d.CsvRowsCut > 0)
        t.push_back("Only the first " + NumText(d.CsvRowsCut) +
                    " rows of this file were read (MaximumLinesToRead); the rows after them are not shown.");
    if (d.NonFiniteSamples > 0)
        t.push_back(NumText(d.NonFiniteSamples) + (d.NonFiniteSamples == 1 ? " sample" : " samples") +
                    " of this file " + (d.NonFiniteSamples == 1 ? "is" : "are") +
                    " not a number (NaN), infinite or beyond \u00b11E+30 and read as 0.");
    return t;
}

void TellWhatTheReadChanged() {
    for (const std::string& text : ReadChangeTexts())
        platform::MsgBox(text, kMsgTitle, platform::MsgIcon::Information);
}

void DropDataSet() {
    cs().ds.TempFile.clear();
    KillWorkFiles();
}

std::string ChannelText() {
    const auto& c = cs();
    if (c.ds.NoChannels <= 1) return "Mono";
    return c.st.WavChannel == 2 ? "Stereo/right ch." : "Stereo/left ch.";
}

namespace {
// The reader parameters of settings, a padding flag and a down-sampling method.
ReadOptions readOptionsOf(const Settings& s, int16_t padZero, DownSampling method) {
    ReadOptions o;
    o.NewDS = s.NewDS;
    o.DS_Mode = method;
    o.PadZero = padZero != 0;
    o.TraceLength = s.Sp_Samples;
    return o;
}
} // namespace

ReadOptions ReadOptionsNow() { return readOptionsOf(cs().st, cs().ds.PadZero, cs().ds.DS_Mode); }

void ProgramWorkFiles(ReadInput& in) {
    for (int i = 0; i < 3; ++i) in.workFiles[i] = platform::inProgramFolder(kWorkFileNames[i]);
}

NewDataSet Read(LoadResult (*reader)(Reading&), ReadInput in) {
    auto r = std::make_unique<Reading>(std::move(in));
    if (const auto why = unreadable(r->in().path)) {
        r->setRefusal({*why, platform::MsgIcon::Critical});
        return refused(std::move(r), LoadResult::Refused);
    }
    LoadResult got = reader(*r);
    if (r->stopped()) return refused(std::move(r), LoadResult::Stopped);
    if (got == LoadResult::Loaded && !WholeAndValid(*r)) got = r->fail();
    if (got != LoadResult::Loaded) return refused(std::move(r), got);
    r->ds.NonFiniteSamples = r->nonFiniteSamples();
    NewDataSet n;
    n.result = LoadResult::Loaded;
    n.reading = std::move(r);
    return n;
}

NewDataSet ReadDataFile(const std::string& path, const std::string& fileTitle, int filterIndex) {
    const bool seg2 = KindOfFileTitle(fileTitle) == FileKind::Dat && HasSeg2Signature(path);
    const FileKind kind = KindOfChosenFile(fileTitle, filterIndex, ImportFilterFor(cs().st.Fil), seg2);
    const FileKindRow* row = fileKind(kind);
    if (!row) {
        // No reader runs for a name of no kind.
        platform::MsgBox(kFileTypeNotSupported, kMsgTitle, platform::MsgIcon::Information);
        notices().DataSetRefused();
        return {};
    }
    ReadInput in;
    in.path = in.fileName = in.importPath = path;
    in.fileTitle = fileTitle;
    in.road = ReadRoad::Import;
    in.options = ReadOptionsNow();
    // Every import reads without down-sampling.
    in.options.NewDS = 1;
    in.options.EraSeg2 = kind == FileKind::EraSg2;
    ProgramWorkFiles(in);
    NewDataSet n = Read(row->read, std::move(in));
    if (n.result != LoadResult::Loaded) return n;
    DataSet& d = n.reading->ds;
    setKind(d, row);
    d.IsOwnFile = kFalse;
    // Samples in volts are shown in volts, a WAVE in the unit of the settings, every other kind
    // in bits.
    if (kind != FileKind::Wav) n.vertical = SamplesInVolts(d) ? VerticalUnit::Volt : VerticalUnit::Bits;
    return n;
}

ReImportRequest ReImportRequestOf(const Settings& settings, DownSampling method) {
    const auto& d = cs().ds;
    ReImportRequest q;
    q.settings = settings;
    q.options = readOptionsOf(settings, PaddingFlag(settings, d.PadZero), method);
    q.options.EraSeg2 = d.IsEraSeg2 != 0;
    return q;
}

ReImportRequest TakeReImportRequest() {
    const auto& c = cs();
    Settings s = SettingsSaved() ? ReadSettingsFile(c.st) : c.st;
    s.WavChannel = c.st.WavChannel;
    return ReImportRequestOf(s, c.ds.DS_Mode);
}

NewDataSet ReadDataFileAgain(const ReImportRequest& request) {
    const auto& c = cs();
    const FileKindRow* row = c.ds.IsOwnFile ? nullptr : LoadedKind();
    NewDataSet n;
    if (row && row->reImports) {
        ReadInput in;
        in.path = in.importPath = c.ds.ImportPath;
        in.fileName = c.ds.FileName;
        in.fileTitle = c.ds.FileTitle;
        in.road = ReadRoad::ReImport;
        in.options = request.options;
        // GSSI data are always read without down-sampling.
        if (row->kind == FileKind::Dzt) in.options.NewDS = 1;
        ProgramWorkFiles(in);
        n = Read(row->read, std::move(in));
        if (n.result != LoadResult::Loaded) return n;
        setKind(n.reading->ds, row);
    } else {
        n.result = LoadResult::Kept;
    }
    n.settings = request.settings;
    return n;
}

NewDataSet ReadOwnDataFile(const std::string& path, const std::string& fileTitle) {
    ReadInput in;
    in.path = in.fileName = path;
    in.importPath = cs().ds.ImportPath;
    in.fileTitle = fileTitle;
    in.options = ReadOptionsNow();
    in.options.NewDS = 1;
    ProgramWorkFiles(in);
    NewDataSet n = Read(ReadOwnFile, std::move(in));
    if (n.result != LoadResult::Loaded) return n;
    DataSet& d = n.reading->ds;
    setKind(d, nullptr);
    d.IsOwnFile = kTrue;
    d.SourcePath = cs().ds.SourcePath;
    return n;
}

namespace {

// The unit and Reference the O-scope shows a data set read in: those its kind brings, else on a
// re-import those of the data set read again, else the settings'. The settings keep theirs.
void takeVerticalUnit(DataSet& next, const NewDataSet& set, const Reading& r) {
    const auto& c = cs();
    const bool again = r.in().road == ReadRoad::ReImport;
    next.ShowVertical = set.vertical ? *set.vertical : again ? c.ds.ShowVertical : c.st.ShowVertical;
    next.Reference = r.Reference ? *r.Reference : again ? c.ds.Reference : c.st.Reference;
}

} // namespace

LoadResult CommitDataSet(NewDataSet& set) {
    auto& c = cs();
    if (set.result == LoadResult::Kept) {
        // The data set on show stays, with the settings it was read again with; its samples
        // were read with no step.
        if (set.settings) TakeSettings(*set.settings);
        c.ds.ReadDS = 1;
        c.st.NewDS = 1;
        return set.result;
    }
    if (set.result != LoadResult::Loaded || !set.reading) return set.result;
    Reading& r = *set.reading;
    if (!r.commitWorkFiles()) {
        const WorkFileFailure& f = LastWorkFileFailure();
        platform::MsgBox(platform::CannotWriteText(f.path.empty() ? r.in().workFiles[0] : f.path, f.error), kMsgTitle,
                         platform::MsgIcon::Critical);
        // The work files take their names together or not at all: the data set on show keeps its
        // own, the new ones go.
        r.discardWorkFiles();
        set.result = LoadResult::WriteFailed;
        return set.result;
    }
    // Work files of the data set before that the new one does not replace go, and so do the
    // files made from it.
    for (int i = 0; i < 3; ++i)
        if (!r.hasWorkFile(static_cast<WorkChannel>(i))) KillTempFile(r.in().workFiles[i]);
    for (const char* name : {"test.bmp", "span.sp"}) KillTempFile(platform::inProgramFolder(name));

    if (set.settings) TakeSettings(*set.settings);
    DataSet d = std::move(r.ds);
    if (d.IsWav && d.NoChannels > 1) d.CurTempFile = c.st.WavChannel == 2 ? d.TempFileR : d.TempFileL;
    else d.CurTempFile = d.TempFile;
    d.ReadDS = r.opt().NewDS;
    takeVerticalUnit(d, set, r);
    c.ds = std::move(d);
    c.st.NewDS = r.opt().NewDS;
    c.ct.TracePos = 1;
    c.ct.TraceBase = 1;
    c.ct.CurTrace = 0;
    c.sp.SpanMode = kFalse;
    // Nothing of the previous data set's spectrum stays in force: its peak level and bin count
    // here; its peak bin and held maxima go with the grid every load sets for the new one
    // (SetFFTRes).
    c.sp.PeakdB = 0.0;
    c.sp.HoldBins = 0;
    WorkFileChanged();
    set.reading.reset();
    return LoadResult::Loaded;
}

namespace {
LoadResult commitAndTell(NewDataSet n) {
    const LoadResult got = CommitDataSet(n);
    if (got == LoadResult::Loaded) TellWhatTheReadChanged();
    return got;
}
} // namespace

LoadResult ImportDataFile(const std::string& path, const std::string& fileTitle, int filterIndex) {
    return commitAndTell(ReadDataFile(path, fileTitle, filterIndex));
}

LoadResult OpenOwnDataFile(const std::string& path, const std::string& fileTitle) {
    return commitAndTell(ReadOwnDataFile(path, fileTitle));
}

LoadResult ReImportDataFile() { return commitAndTell(ReadDataFileAgain(TakeReImportRequest())); }

} // namespace tq::import
