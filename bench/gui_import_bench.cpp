// The import through the main window, end to end: from the file dialog's answer (Enter) to the
// first spectrum shown, with the shipped settings, in a 1280 x 900 main window (offscreen), next
// to the reader alone (the same file into the work file, no window), measured in the same run.
// The files: a SEG-Y line of 20,000 traces of 512 IEEE floats (40 MB), the line the target of
// 1.3 x the reader is set on, and a GSSI radar line of 20,000 scans of 512 16-bit samples
// (20 MB). The windows' part is a fixed time, about the same for both, so the ratio grows as the
// reader gets faster: for the GSSI line, read fastest, the run prints that time and the ratio as
// figures only.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEvent>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "BenchSupport.h"
#include "GssiFile.h"
#include "SegyFile.h"
#include "core/CommonSettings.h"
#include "core/WorkFile.h"
#include "import/DataSetState.h"
#include "import/FileKinds.h"
#include "mainwin/MainWindow.h"
#include "platform/AtomicFile.h"
#include "platform/ProgramFolder.h"
#include "platform/ProgressWindow.h"
#include "platform/Registry.h"
#include "views/common/PlotCanvas.h"
#include "views/spectrum/SpectrumWindow.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kScans = 20000;
constexpr int kSamples = 512;
constexpr double kTarget = 1.3;

const std::string& folder() { return tq::bench::benchFolder("tq_gui_import_bench"); }

enum Kind { Gssi, Segy };
struct Source {
    const char* label;
    const char* title;
    std::string path;
};
Source gSources[] = {{"GSSI line, 20 MB", "line.dzt", {}}, {"SEG-Y IEEE line, 40 MB", "line.sgy", {}}};

void writeFiles() {
    gSources[Gssi].path = folder() + "/line.dzt";
    tq::bench::writeGssiFile(gSources[Gssi].path, kScans, kSamples, 50.0f, [](int s, int i) {
        return static_cast<uint16_t>(32768 + ((s * 37 + i * 101) % 20000) - 10000);
    });
    gSources[Segy].path = folder() + "/line.sgy";
    tq::bench::writeSegyIeeeFile(gSources[Segy].path, kScans, kSamples);
}

// The entry of the import dialog's list the user leaves chosen: the first, unless the first
// reads .sgy names as another kind.
int filterIndex(Kind k) {
    const int radsys = tq::import::ImportFilterFor(tq::cs().st.Fil).radsysEntry;
    return k == Segy && radsys == 1 ? 2 : 1;
}

// Until the message loop has nothing left to do: the windows laid out and painted, and the
// windows closed are deleted, as the program's event loop deletes them once a command has
// returned. (Outside an event loop, a window closed with WA_DeleteOnClose would otherwise stay,
// hidden, and each import would leave one more behind.)
void settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

// Notes when the Spectrum window's plot is painted: the first spectrum is on show once the
// paint that drew it has been flushed.
class PlotPaintWatch : public QObject {
public:
    bool painted = false;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint && qobject_cast<tq::views::PlotCanvas*>(o) &&
            o->parent() == tq::spectrum::spectrumWindow())
            painted = true;
        return false;
    }
};

// Runs the message loop until the first spectrum has been painted; false if it never was.
bool untilSpectrumShown(PlotPaintWatch& watch) {
    for (int i = 0; i < 3 && !watch.painted; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    return watch.painted;
}

// What happens between two imports of a user, outside the timing: the work file replaced by the
// import before is removed (in the background).
void betweenImports() { tq::platform::WaitForRemovals(); }

// Answers the import dialog with the radar file and notes when it answered; a yield is one pass
// of the message loop.
class ImportUi : public tq::bench::QuietUi {
public:
    Kind kind = Gssi;
    Clock::time_point answered;
    tq::platform::FileDialogResult fileDialog(const tq::platform::FileDialogRequest&) override {
        // A real dialog runs the message loop while it is open: what the closing of the previous
        // data set left to paint is painted before Enter, and the work file it replaced is gone
        // from the background, as between two imports of a user.
        settle();
        betweenImports();
        tq::platform::FileDialogResult r;
        r.cancelled = false;
        r.path = gSources[kind].path;
        r.fileTitle = gSources[kind].title;
        r.filterIndex = filterIndex(kind);
        answered = Clock::now();
        return r;
    }
    void doEvents() override { QCoreApplication::processEvents(); }
};

ImportUi* gUi = nullptr;
tq::MainWindow* gMain = nullptr;

// range(0): the file.
void BM_GuiImport(benchmark::State& state) {
    gUi->kind = Kind(state.range(0));
    state.SetLabel(gSources[gUi->kind].label);
    PlotPaintWatch watch;
    qApp->installEventFilter(&watch);
    for (auto _ : state) {
        watch.painted = false;
        gMain->runCommand(tq::Menu::mnuOpen);
        const bool shown = untilSpectrumShown(watch);
        const double s = std::chrono::duration<double>(Clock::now() - gUi->answered).count();
        if (tq::cs().ds.NoTraces != kScans || !tq::cs().ws.SpOpen || !shown) state.SkipWithError("the import failed");
        state.SetIterationTime(s);
        // What is left (the windows closed, deleted, and what that repaints) happens after the
        // spectrum is on show, before the next import's dialog.
        settle();
    }
    qApp->removeEventFilter(&watch);
}
BENCHMARK(BM_GuiImport)->Arg(Gssi)->Arg(Segy)->UseManualTime()->Unit(benchmark::kMillisecond);

// The reader alone: the file read into the work file, without a window (the progress window
// stands in silently).
void BM_Reader(benchmark::State& state) {
    const Kind k = Kind(state.range(0));
    state.SetLabel(gSources[k].label);
    auto silent = tq::platform::setProgressWindow(std::make_unique<tq::platform::SilentProgressWindow>());
    for (auto _ : state) {
        state.PauseTiming();
        betweenImports();
        state.ResumeTiming();
        if (tq::import::ImportDataFile(gSources[k].path, gSources[k].title, filterIndex(k)) !=
            tq::import::LoadResult::Loaded)
            state.SkipWithError("the reader failed");
    }
    tq::platform::setProgressWindow(std::move(silent));
}
BENCHMARK(BM_Reader)->Arg(Gssi)->Arg(Segy)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    // The program folder as shipped.
    std::error_code ec;
    std::filesystem::copy(std::string(TQ_BENCH_DIR) + "/../resources/programfolder", folder(),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::skip_existing, ec);
    tq::platform::setProgramFolder(folder());
    tq::platform::setRegistryFile(folder() + "/registry.ini");
    auto ui = std::make_unique<ImportUi>();
    gUi = ui.get();
    writeFiles();
    auto previous = tq::platform::setUi(std::move(ui));
    {
        tq::MainWindow w;
        gMain = &w;
        w.resize(1280, 900);
        w.show();
        settle();
        tq::bench::MedianReporter reporter;
        tq::bench::runInterleaved(argc, argv, reporter, 11);
        for (int k : {Gssi, Segy}) {
            std::string arg = "/";
            arg += std::to_string(k);
            const double gui = reporter.time("BM_GuiImport" + arg), reader = reporter.time("BM_Reader" + arg);
            if (gui <= 0 || reader <= 0) continue;
            if (k == Segy)
                std::printf("GUI import of the %s, Enter to the first spectrum shown: %.1f ms = %.2f x the reader alone "
                            "(%.1f ms; target <= %.1f): %s\n",
                            gSources[k].label, gui / 1e6, gui / reader, reader / 1e6, kTarget,
                            gui / reader <= kTarget ? "met" : "MISSED");
            else
                std::printf("GUI import of the %s, Enter to the first spectrum shown: %.1f ms = %.2f x the reader alone "
                            "(%.1f ms): the windows' part, %.1f ms, against the fastest reader\n",
                            gSources[k].label, gui / 1e6, gui / reader, reader / 1e6, (gui - reader) / 1e6);
        }
        gMain = nullptr;
    }
    tq::platform::setUi(std::move(previous));
    tq::workFile().close();
    std::filesystem::remove_all(folder(), ec);
    return 0;
}
