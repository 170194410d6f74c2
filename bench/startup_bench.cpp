// Start-up: the program from process start to its main window shown and painted, next to a
// minimal Qt program that shows a main window with a menu bar, a toolbar and an MDI area, each
// started as a fresh process of this same executable (offscreen), interleaved, medians compared.
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenuBar>
#include <QScreen>
#include <QStyle>
#include <QToolBar>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "BenchSupport.h"
#include "mainwin/MainWindow.h"
#include "mainwin/StartUp.h"
#include "platform/ProgramFolder.h"
#include "platform/ProgramIcon.h"
#include "platform/Registry.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kTarget = 1.3;

const std::string& folder() { return tq::bench::benchFolder("tq_startup_bench"); }

// Until the message loop has nothing left to do: the window laid out and painted.
void settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

// The program's start, as its main() does it, until the main window is shown.
int startProgram(int argc, char** argv, const std::string& programFolder) {
    QApplication app(argc, argv);
    app.setWindowIcon(tq::platform::programIcon());
    tq::platform::setProgramFolder(programFolder);
    tq::platform::setRegistryFile(programFolder + "/registry.ini");
    if (!tq::PrepareProgramFolder()) return 1;
    tq::MainWindow w;
    if (QScreen* screen = QGuiApplication::primaryScreen()) w.setGeometry(tq::NormalGeometry(screen->availableGeometry()));
    w.showMaximized();
    settle();
    std::_Exit(0);
}

// A minimal Qt program: a main window with a menu bar of six menus, a toolbar of a few buttons
// and an MDI area.
int startMinimal(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow w;
    w.setWindowTitle("Minimal");
    auto* mdi = new QMdiArea(&w);
    w.setCentralWidget(mdi);
    for (const char* m : {"&File", "&Edit", "&View", "&Tools", "&Window", "&Help"}) {
        QMenu* menu = w.menuBar()->addMenu(m);
        for (int i = 0; i < 6; ++i) menu->addAction(QString("Item %1").arg(i));
    }
    QToolBar* tb = w.addToolBar("Tools");
    const QStyle::StandardPixmap icons[] = {QStyle::SP_DialogOpenButton, QStyle::SP_DialogSaveButton,
                                            QStyle::SP_FileDialogInfoView};
    for (QStyle::StandardPixmap p : icons) tb->addAction(w.style()->standardIcon(p), "Button");
    if (QScreen* screen = QGuiApplication::primaryScreen()) w.setGeometry(screen->availableGeometry());
    w.showMaximized();
    settle();
    std::_Exit(0);
}

std::string gSelf;

// Seconds from the start of a fresh process of this executable in `mode` to its end.
double runChild(const char* mode) {
    const Clock::time_point start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        execl(gSelf.c_str(), gSelf.c_str(), mode, folder().c_str(), static_cast<char*>(nullptr));
        std::_Exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1.0;
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void run(benchmark::State& state, const char* mode) {
    for (auto _ : state) {
        const double s = runChild(mode);
        if (s < 0) state.SkipWithError("the child did not start");
        state.SetIterationTime(std::max(s, 0.0));
    }
}
void BM_StartProgram(benchmark::State& state) { run(state, "--start-program"); }
void BM_StartMinimal(benchmark::State& state) { run(state, "--start-minimal"); }
BENCHMARK(BM_StartProgram)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartMinimal)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (argc >= 3 && std::strcmp(argv[1], "--start-program") == 0) return startProgram(1, argv, argv[2]);
    if (argc >= 2 && std::strcmp(argv[1], "--start-minimal") == 0) return startMinimal(1, argv);
    gSelf = std::filesystem::canonical("/proc/self/exe").string();
    // The program folder as shipped.
    std::error_code ec;
    std::filesystem::copy(std::string(TQ_BENCH_DIR) + "/../resources/programfolder", folder(),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::skip_existing, ec);
    tq::bench::MedianReporter reporter;
    tq::bench::runInterleaved(argc, argv, reporter, 15);
    const double program = reporter.time("BM_StartProgram"),
                 minimal = reporter.time("BM_StartMinimal");
    if (program > 0 && minimal > 0)
        std::printf("start-up, process start to the main window shown: %.1f ms = %.2f x a minimal Qt main window "
                    "(target <= %.1f): %s\n",
                    program / 1e6, program / minimal, kTarget, program / minimal <= kTarget ? "met" : "MISSED");
    std::filesystem::remove_all(folder(), ec);
    return 0;
}
