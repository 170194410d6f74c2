// The trace player: Fwd plays a radar file of 2,000 traces of 4,096 samples from the first trace
// to the last with every view window open in a 1280 x 900 main window (offscreen): Spectrum,
// O-scope, Phase and the waterfall, once with the frequency waterfall and once with the time
// waterfall (the main window shows one waterfall at a time), each step one message-loop pass
// as on screen. Prints the median and the 99th percentile of the time per step over all
// repetitions, per waterfall; a step should take no longer than a 60 Hz frame (16.7 ms).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "BenchSupport.h"
#include "GssiFile.h"
#include "core/CommonSettings.h"
#include "core/WorkFile.h"
#include "mainwin/MainWindow.h"
#include "platform/ProgramFolder.h"
#include "platform/Registry.h"
#include "views/waterfall/WaterfallWindow.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kTraces = 2000;
constexpr int kSamples = 4096;

const std::string& folder() { return tq::bench::benchFolder("tq_player_bench"); }

// A GSSI radar file: 16-bit scans of a reflection that moves down the trace, plus ripple.
std::string writeRadarFile() {
    const std::string path = folder() + "/line.dzt";
    tq::bench::writeGssiFile(path, kTraces, kSamples, 200.0f, [](int t, int i) {
        const double echo = 12000.0 * std::exp(-std::pow((i - 500 - t % 1500) / 40.0, 2));
        const double v = 32768.0 + echo * std::sin(i * 0.3) + 800.0 * std::sin(i * 0.05 + t * 0.01);
        return static_cast<uint16_t>(std::clamp(v, 0.0, 65535.0));
    });
    return path;
}

// Answers the import dialog with the radar file; each yield is one message-loop pass and marks
// the end of a step.
class PlayerUi : public tq::bench::QuietUi {
public:
    std::string file;
    std::vector<double>* steps = nullptr;   // milliseconds per step, while recording
    Clock::time_point last;
    bool stepped = false;                   // a step ran since the last yield

    tq::platform::FileDialogResult fileDialog(const tq::platform::FileDialogRequest&) override {
        tq::platform::FileDialogResult r;
        r.cancelled = false;
        r.path = file;
        r.fileTitle = "line.dzt";
        return r;
    }
    void doEvents() override {
        QCoreApplication::processEvents();
        const Clock::time_point now = Clock::now();
        // The first yield of a play comes before its first step.
        if (steps && stepped) steps->push_back(std::chrono::duration<double, std::milli>(now - last).count());
        stepped = true;
        last = now;
    }
};

PlayerUi* gUi = nullptr;
tq::MainWindow* gMain = nullptr;
std::vector<double> gSteps[2];   // by waterfall: frequency, time

// The waterfall of `kind` open in place of the other one.
void openWaterfall(tq::WaterfallKind kind) {
    auto& c = tq::cs();
    if (c.st.BscanShow != kind) {
        for (QMdiSubWindow* sub : gMain->mdiArea()->subWindowList())
            if (dynamic_cast<tq::waterfall::WaterfallWindow*>(sub->widget())) sub->close();
        QCoreApplication::processEvents();
        c.st.BscanShow = kind;
    }
    if (!(kind == tq::WaterfallKind::Frequency ? c.ws.BscanOpen : c.ws.BscanTimeOpen)) {
        gMain->runCommand(tq::Menu::mnuBscan);
        gMain->runCommand(tq::Menu::mnuHor);
        QCoreApplication::processEvents();
    }
}

void BM_PlayForward(benchmark::State& state) {
    auto& c = tq::cs();
    const auto kind = state.range(0) == 0 ? tq::WaterfallKind::Frequency : tq::WaterfallKind::Time;
    for (auto _ : state) {
        state.PauseTiming();
        openWaterfall(kind);
        c.ct.CurTrace = 0;
        gMain->clickTb(tq::Button::First);
        QCoreApplication::processEvents();
        gUi->steps = &gSteps[state.range(0)];
        gUi->stepped = false;
        state.ResumeTiming();
        gMain->clickTb(tq::Button::Fwd);
        state.PauseTiming();
        gUi->steps = nullptr;
        if (c.ct.CurTrace != kTraces - 1) state.SkipWithError("the play did not reach the last trace");
        if (!c.ws.SpOpen || !c.ws.OsOpen || !c.ws.PhOpen) state.SkipWithError("a view window is not open");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * (kTraces - 1));
    state.SetLabel(state.range(0) == 0 ? "frequency waterfall" : "time waterfall");
}
BENCHMARK(BM_PlayForward)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(std::ceil(p * double(v.size())) - 1));
    return v[i];
}

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    tq::platform::setProgramFolder(folder());
    tq::platform::setRegistryFile(folder() + "/registry.ini");
    auto ui = std::make_unique<PlayerUi>();
    gUi = ui.get();
    gUi->file = writeRadarFile();
    auto previous = tq::platform::setUi(std::move(ui));
    {
        tq::MainWindow w;
        gMain = &w;
        w.resize(1280, 900);
        w.show();
        w.runCommand(tq::Menu::mnuOpen);
        w.runCommand(tq::Menu::mnuTime);
        w.runCommand(tq::Menu::mnuPhase);
        w.runCommand(tq::Menu::mnuHor);
        QCoreApplication::processEvents();
        if (tq::cs().ds.NoTraces != kTraces) {
            std::fprintf(stderr, "the radar file did not load\n");
            return 1;
        }
        tq::bench::MedianReporter reporter;
        tq::bench::runInterleaved(argc, argv, reporter, 3);
        for (int k = 0; k < 2; ++k)
            std::printf("with the %s waterfall: steps = %zu, median step = %.2f ms, 99th percentile step = %.2f ms\n",
                        k == 0 ? "frequency" : "time", gSteps[k].size(), percentile(gSteps[k], 0.5),
                        percentile(gSteps[k], 0.99));
        gMain = nullptr;
    }
    tq::platform::setUi(std::move(previous));
    tq::workFile().close();
    std::error_code ec;
    std::filesystem::remove_all(folder(), ec);
    return 0;
}
