/*
 * Carries one read from its input to its outcome. The constructor seeds the new description from
 * the input, and readers take each channel's work file through workFile. Then either
 * commitWorkFiles gives the completed files their names or discardWorkFiles drops them. The
 * failure roads record a ReadMessage and return the LoadResult, and each of them turns into
 * WriteFailed once a work file failure has been noted.
 */
#include "import/Reading.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "platform/AtomicFile.h"

namespace tq::import {

Reading::Reading(ReadInput input) : in_(std::move(input)) {
    ds.SourcePath = in_.path;
    ds.ImportPath = in_.importPath;
    ds.FileName = in_.fileName;
    ds.FileTitle = in_.fileTitle;
    ds.TempFile = in_.workFiles[0];
    ds.TempFileL = in_.workFiles[1];
    ds.TempFileR = in_.workFiles[2];
    ds.CurTempFile = ds.TempFile;
    ds.DS_Mode = in_.options.DS_Mode;
    ds.PadZero = in_.options.PadZero ? kTrue : kFalse;
    ds.IsEraSeg2 = in_.options.EraSeg2 ? kTrue : kFalse;
    ds.Sp_Samples = in_.options.TraceLength;
    ForgetWorkFileFailure();
}

WorkFileWriter& Reading::workFile(WorkChannel c) {
    const int i = int(c);
    // A channel's file is created on its first request only, so a mono read never touches the left
    // and right names.
    if (!begun_[i]) {
        begun_[i] = true;
        files_[i].createHeld(in_.workFiles[i]);
    }
    return files_[i];
}

bool Reading::commitWorkFiles() {
    std::vector<int> todo;
    for (int i = 0; i < 3; ++i)
        if (begun_[i] && files_[i].completed()) todo.push_back(i);
    // With one file or none there is nothing to keep in step, so each file commits on its own.
    if (todo.size() <= 1) {
        for (int i : todo)
            if (!files_[i].commit()) return false;
        return true;
    }
    // Several files (a stereo WAVE) take their names together or not at all: the files of those
    // names stay aside until every new one has its name, and come back when one cannot take it.
    std::string aside[3];
    auto putBack = [&](size_t named) {
        for (size_t k = 0; k < named; ++k) ::unlink(in_.workFiles[todo[k]].c_str());
        for (int i : todo)
            if (!aside[i].empty()) ::rename(aside[i].c_str(), in_.workFiles[i].c_str());
    };
    for (int i : todo) {
        struct stat st {};
        // A name that holds no regular file has nothing to keep, so no copy is set aside for it.
        if (::lstat(in_.workFiles[i].c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        int error = 0;
        aside[i] = platform::MoveAside(in_.workFiles[i], &error);
        if (aside[i].empty()) {
            // Restores the copies already set aside before this one failed.
            putBack(0);
            NoteWorkFileFailure(in_.workFiles[i], error);
            return false;
        }
    }
    for (size_t k = 0; k < todo.size(); ++k) {
        if (!files_[todo[k]].commit()) {
            // putBack(k) unlinks the k files already committed under the new names and returns the
            // copies that were set aside.
            putBack(k);
            return false;
        }
    }
    for (int i : todo)
        if (!aside[i].empty()) platform::RemoveMovedAside(aside[i]);
    return true;
}

void Reading::discardWorkFiles() {
    for (int i = 0; i < 3; ++i)
        if (begun_[i]) files_[i].discard();
}

int64_t Reading::nonFiniteSamples() const {
    int64_t n = 0;
    for (int i = 0; i < 3; ++i) n += files_[i].nonFinite();
    return n;
}

bool Reading::failedWriting() {
    const WorkFileFailure& f = LastWorkFileFailure();
    // An error of 0 means no work file write failed, so the caller's own message stands.
    if (f.error == 0) return false;
    refusal_ = ReadMessage{platform::CannotWriteText(f.path, f.error), platform::MsgIcon::Critical};
    return true;
}

LoadResult Reading::fail() {
    if (failedWriting()) return LoadResult::WriteFailed;
    refusal_ = ReadMessage{"File corrupted!", platform::MsgIcon::Critical};
    return LoadResult::Refused;
}

LoadResult Reading::fail(const std::string& cause) {
    if (failedWriting()) return LoadResult::WriteFailed;
    refusal_ = ReadMessage{"File corrupted!\n" + cause, platform::MsgIcon::Critical};
    return LoadResult::Refused;
}

LoadResult Reading::refuse(const std::string& message, platform::MsgIcon icon) {
    refusal_ = ReadMessage{message, icon};
    return LoadResult::Refused;
}

LoadResult Reading::failQuiet() { return failedWriting() ? LoadResult::WriteFailed : LoadResult::Refused; }

LoadResult Reading::failWrite() {
    if (failedWriting()) return LoadResult::WriteFailed;
    // With no failure noted, the message names the mono work file with error 0 and the result
    // stays Refused.
    refusal_ = ReadMessage{platform::CannotWriteText(in_.workFiles[0], 0), platform::MsgIcon::Critical};
    return LoadResult::Refused;
}

} // namespace tq::import
