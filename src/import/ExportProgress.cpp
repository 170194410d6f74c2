/*
 * Keeps the one progress window all exports share and ties a writer run's busy marks to an
 * object's lifetime. It also holds the writer helpers: the rate of the work file's samples, the
 * failure message, and the open and finish steps. OpenWriterFiles checks that the work file holds
 * at least N×T floats before the target is begun. FinishWriter keeps or drops the new file. A
 * writer calls OpenWriterFiles, writes, then calls FinishWriter with whether every step succeeded.
 */
#include "import/ExportProgress.h"

#include "core/CommonSettings.h"
#include "core/Notices.h"

namespace tq::import {

namespace {
std::unique_ptr<platform::ProgressWindow>& current() {
    // A function-local static, so the silent window exists on first use, whatever the order in
    // which statics are set up.
    static std::unique_ptr<platform::ProgressWindow> w = std::make_unique<platform::SilentProgressWindow>();
    return w;
}
} // namespace

platform::ProgressWindow& exportWindow() { return *current(); }

std::unique_ptr<platform::ProgressWindow> setExportWindow(std::unique_ptr<platform::ProgressWindow> w) {
    auto prev = std::move(current());
    // A null window puts the silent one back, so exportWindow always has a window to return.
    current() = w ? std::move(w) : std::make_unique<platform::SilentProgressWindow>();
    return prev;
}

ExportProgress::ExportProgress(int noTraces, const std::string& caption) {
    notices().WriterBusy(true);
    exportWindow().load(caption, noTraces);
    cs().ws.ReaderBusy = kTrue;
}

ExportProgress::~ExportProgress() {
    exportWindow().unload();
    notices().WriterBusy(false);
    cs().ws.ReaderBusy = kFalse;
}

void ExportProgress::setValue(int t) { exportWindow().setValue(t); }

} // namespace tq::import

#include "core/WorkFile.h"
#include "import/ReaderToolkit.h"
#include "platform/Ui.h"

namespace tq::import {

double WorkFileRate() {
    // NewDS of 0 or 1 means no down-sampling; a source rate of 48000 with NewDS 4 gives 12000.
    const int d = cs().st.NewDS > 1 ? cs().st.NewDS : 1;
    return cs().ds.SampleRate / d;
}

void WriterFail(const std::string& path, int error) {
    const std::string text = error != 0 ? platform::CannotWriteText(path, error)
                                        : platform::CannotWriteText(path, 0) + "\nThe data set's work file cannot be read.";
    platform::MsgBox(text, kMsgTitle, platform::MsgIcon::Critical);
}

bool OpenWriterFiles(WorkFileWriter& out, const std::string& path, int32_t N, int32_t T) {
    // Computed in 64 bits: N = 32767 and T = 100000 give 13,106,800,000 bytes, beyond 32 bits.
    const int64_t bytes = 4 * static_cast<int64_t>(N) * T;
    if (N < 1 || T < 1 || workFile().length() < bytes) {
        WriterFail(path, 0);
        return false;
    }
    if (!out.createReplacing(path)) {
        WriterFail(path, out.error());
        return false;
    }
    return true;
}

bool FinishWriter(WorkFileWriter& out, bool ok) {
    // A step that failed without a write failing was a read of the work file.
    const int error = out.error();
    if (!ok) out.discard();
    else if (!out.close()) ok = false;
    // When the failed step set no error, the error left by close or discard is used; 0 gives the
    // work-file text.
    if (!ok) WriterFail(out.path(), error != 0 ? error : out.error());
    return ok;
}

} // namespace tq::import
