#include "import/DataSetState.h"

#include <cmath>

#include "core/CommonSettings.h"
#include "core/NumText.h"
#include "core/Settings.h"
#include "core/TraceGeometry.h"
#include "core/WorkFile.h"
#include "import/FileIO.h"
#include "import/FileKinds.h"
#include "import/OwnFile.h"
#include "import/ReaderToolkit.h"
#include "import/Readers.h"
#include "import/WorkFiles.h"
#include "platform/ProgramFolder.h"
#include "platform/Ui.h"

namespace tq::import {

namespace {

// A refused file: no data set, and the work files the reader made go. Those that are still the
// files of the data set loaded before stay, so that the command can put it back.
LoadResult dropRefused(const WorkFileIds& before) {
    cs().ds.TempFile.clear();
    const WorkFileIds now = WorkFileIdsNow();
    static const char* const kNames[3] = {"temp.sp", "temp_l.sp", "temp_r.sp"};
    for (int i = 0; i < 3; ++i)
        if (now.ids[i].exists && !(now.ids[i] == before.ids[i])) KillTempFile(platform::inProgramFolder(kNames[i]));
    return LoadResult::Refused;
}

// How a reader's run ended: Stop pressed, or the reader's failure (its result, or no TempFile
// left), or a data set.
LoadResult afterReader(LoadResult read, const WorkFileIds& before) {
    auto& d = cs().ds;
    if (d.ImportCancel == kTrue) return LoadResult::Stopped;
    // A header whose sampling rate or full scale no file can have is damaged, whichever reader
    // took it: no axis or readout is made from it.
    if (read == LoadResult::Loaded && !d.TempFile.empty() &&
        (!PossibleSampleRate(d.SampleRate) || !(d.FullScale > 0.0f) || !std::isfinite(d.FullScale)))
        read = ReaderFail();
    if (read != LoadResult::Loaded || d.TempFile.empty()) {
        if (LastWorkFileFailure().error != 0) return LoadResult::WriteFailed;
        return dropRefused(before);
    }
    TellWhatTheReadChanged();
    return LoadResult::Loaded;
}

// A fresh count of what the next read changes of its file.
void forgetReadChanges() {
    cs().ds.NonFiniteSamples = 0;
    cs().ds.CsvRowsCut = 0;
}

} // namespace

std::vector<std::string> ReadChangeTexts() {
    const auto& d = cs().ds;
    std::vector<std::string> t;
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

LoadedSet LoadedSetNow() {
    const auto& c = cs();
    return {c.ds, c.st.NewDS, c.st.ShowVertical, c.st.Reference, WorkFileIdsNow()};
}

LoadResult PutBack(const LoadedSet& before) {
    if (before.ds.TempFile.empty() || !(WorkFileIdsNow() == before.files)) {
        DropDataSet();
        return LoadResult::Refused;
    }
    auto& c = cs();
    c.ds = before.ds;
    c.st.NewDS = before.NewDS;
    c.st.ShowVertical = before.ShowVertical;
    c.st.Reference = before.Reference;
    WorkFileChanged();
    return LoadResult::Loaded;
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

LoadResult ImportDataFile(const std::string& path, const std::string& fileTitle, int filterIndex) {
    auto& c = cs();
    auto& d = c.ds;
    d.SourcePath = path;
    d.ImportPath = path;

    const WorkFileIds before = WorkFileIdsNow();
    ForgetWorkFileFailure();
    forgetReadChanges();
    SetWorkFilePaths();

    d.FileName = path;
    d.FileTitle = fileTitle;
    const FileKind kind = KindOfChosenFile(fileTitle, filterIndex, ImportFilterFor(c.st.Fil));
    const FileKindRow* row = fileKind(kind);
    if (!row) {
        // No reader runs for a name of no kind, and nothing of the kinds' steps.
        ReaderRefuse(kFileTypeNotSupported);
        return dropRefused(before);
    }
    SetKindFlags(kind);
    LoadResult result = row->read(ReadRoad::Import);
    if (result != LoadResult::Ended) {
        if (kind != FileKind::Wav) {
            // Samples in volts are shown in volts; other kinds start in bits.
            c.st.ShowVertical = SamplesInVolts(d) ? VerticalUnit::Volt : VerticalUnit::Bits;
            d.CurTempFile = d.TempFile;
        }
        result = afterReader(result, before);
    }
    // The work files of the data set loaded before go once another one is read (or the read was
    // stopped); after a refusal they are all that is left of it.
    if (result == LoadResult::Loaded || result == LoadResult::Stopped) KillWorkFilesLeftFrom(before);
    return result;
}

LoadResult ReImportDataFile() {
    auto& c = cs();
    auto& d = c.ds;
    const FileKindRow* row = d.IsOwnFile ? nullptr : LoadedKind();
    const bool reRead = row && row->reImports;
    const int32_t keptSamples = d.Sp_Samples;
    if (SettingsSaved()) ReadINI();
    if (!reRead) {
        // Its samples are not down-sampled, so the engine must not divide its rate.
        d.Sp_Samples = keptSamples;
        c.st.NewDS = 1;
        SetWorkFilePaths();
        return LoadResult::Kept;
    }
    d.SourcePath = d.ImportPath;
    ForgetWorkFileFailure();
    forgetReadChanges();
    KillWorkFiles();
    SetWorkFilePaths();
    const LoadResult read = row->read(ReadRoad::ReImport);
    if (read == LoadResult::Ended) return LoadResult::Ended;
    if (row->kind != FileKind::Wav) d.CurTempFile = d.TempFile;
    return afterReader(read, WorkFileIds{});
}

LoadResult OpenOwnDataFile(const std::string& path, const std::string& fileTitle) {
    auto& d = cs().ds;
    const WorkFileIds before = WorkFileIdsNow();
    d.TempFile = platform::inProgramFolder("temp.sp");
    d.FileName = path;
    d.FileTitle = fileTitle;
    d.CurTempFile = d.TempFile;
    ForgetWorkFileFailure();
    forgetReadChanges();
    switch (LoadOwnFile(path)) {
    case OwnFileLoad::Loaded: TellWhatTheReadChanged(); return LoadResult::Loaded;
    case OwnFileLoad::Damaged: platform::MsgBox("File corrupted!", kMsgTitle, platform::MsgIcon::Critical); break;
    case OwnFileLoad::WriteFailed: {
        const WorkFileFailure& f = LastWorkFileFailure();
        platform::MsgBox(platform::CannotWriteText(f.path.empty() ? d.TempFile : f.path, f.error), kMsgTitle,
                         platform::MsgIcon::Critical);
        d.TempFile.clear();
        return LoadResult::WriteFailed;
    }
    case OwnFileLoad::Failed: break;
    }
    return dropRefused(before);
}

} // namespace tq::import
