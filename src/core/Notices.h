#pragma once
// What happened, reported upward. The settings, the readers, the writers, the engine and the
// view windows tell the layers above about events through these notices; the main window and
// the view windows answer the ones they care about and decide their own look. A layer that
// sends a notice never knows who answers it, so the readers and the engine run headless in
// tests and before any window is open.
//
//   Sending:   notices().DataSetRefused();
//   Answering: Answer a = notices().DataSetRefused.answer([] { ... });
//              The answer holds as long as `a` lives (keep it as a member of the window);
//              destroying it withdraws the answer.
//
// Answers run in the order they were given. An answer may open or close windows, give or
// withdraw answers: a notice sent meanwhile reaches the answers that hold at that moment.
// A notice exists only while something answers it: add one together with the window that
// answers it, in the group of the layer that sends it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Codes.h"
#include "core/TraceGeometry.h"

namespace tq {

// The main window's popup menus that the views show.
enum class PopupMenu {
    Markers,      // the Spectrum plot's: Marker Mode, Exit Marker Mode
    MarkerList,   // the marker list's: Delete Marker
};

// What the trace player does: a button acts (before any trace is computed), or a play loop has
// stopped on the stop request.
enum class PlayerAct {
    First,
    Rew,
    Pause,
    Fwd,
    End,
    Stopped,
};

// Keeps an answer to a notice in force; move-only.
class Answer {
public:
    Answer() = default;
    explicit Answer(std::shared_ptr<bool> alive) : alive_(std::move(alive)) {}
    Answer(Answer&&) noexcept = default;
    Answer& operator=(Answer&& o) noexcept {
        if (this != &o) {
            withdraw();
            alive_ = std::move(o.alive_);
        }
        return *this;
    }
    Answer(const Answer&) = delete;
    Answer& operator=(const Answer&) = delete;
    ~Answer() { withdraw(); }
    void withdraw() {
        if (alive_) *alive_ = false;
        alive_.reset();
    }

private:
    std::shared_ptr<bool> alive_;
};

template <class... Args>
class Notice {
public:
    using Fn = std::function<void(Args...)>;

    [[nodiscard]] Answer answer(Fn fn) {
        auto alive = std::make_shared<bool>(true);
        prune();
        slots_.push_back({alive, std::make_shared<Fn>(std::move(fn))});
        return Answer(alive);
    }

    // Sends the notice to every answer in force.
    void operator()(Args... args) const {
        const std::vector<Slot> now = slots_;   // answers may change while they run
        for (const Slot& s : now)
            if (*s.alive) (*s.fn)(args...);
    }

    bool answered() const {
        for (const Slot& s : slots_)
            if (*s.alive) return true;
        return false;
    }

private:
    struct Slot {
        std::shared_ptr<bool> alive;
        std::shared_ptr<Fn> fn;
    };
    void prune() {
        std::erase_if(slots_, [](const Slot& s) { return !*s.alive; });
    }
    std::vector<Slot> slots_;
};

struct Notices {
    // ---- Settings ----------------------------------------------------------------------
    // SP.ini has been read into the settings (ReadINI).
    Notice<> SettingsRead;

    // ---- Readers and writers -----------------------------------------------------------
    // A reader refused its file: its message has been shown, the file dialog's name and
    // TempFile are "" (no data set).
    Notice<> DataSetRefused;
    // A writer starts (true) or ends (false) copying the data set to a file.
    Notice<bool> WriterBusy;

    // ---- Engine ------------------------------------------------------------------------
    // The spectrum of the current trace (or Average-mode group) has been computed anew, for the
    // step the report names (StepKind::None when no step asked for it). This is how every open
    // view follows a trace step or a recompute: its scroll bar, its drawing, its row.
    Notice<const StepReport&> SpectrumComputed;
    // The reference draw lists have been built anew: the whole lists (span false, GenDraw_Ref)
    // or the span lists (span true, GenDrawSpan_Ref).
    Notice<bool> ReferenceListsBuilt;
    // The window function in use, by its name (SetWindowGain). The Options dialog sends it too,
    // when a window function is picked on its Spectrum page.
    Notice<const std::string&> WindowFunctionNamed;

    // ---- The trace player -------------------------------------------------------------
    // A player button acts, or a play loop stopped on the stop request; the steps it makes
    // follow as SpectrumComputed. The views leave their placing and measuring modes, the
    // waterfall readies its rows, the Spectrum window shows its peak (Pause, Stopped).
    Notice<PlayerAct> PlayerActs;

    // ---- View windows ------------------------------------------------------------------
    // A view window has loaded or come to the front (it has set ActiveView).
    Notice<View> ViewActivated;
    // A view window is closing (its open flag is already cleared).
    Notice<View> ViewClosed;
    // The O-scope shows the whole trace again, after new data or settings (true: there is no
    // zoom to step back to) or after No Zoom (false).
    Notice<bool> OscopeUnzoomed;
    // The O-scope shows a time range anew: the text of its end time and unit (TimeRange).
    Notice<const std::string&> TimeRangeShown;
    // The Spectrum window has found the peak of its spectrum: the readout of its level and
    // frequency ("Peak: ...").
    Notice<const std::string&> PeakFound;

    // ---- The Options dialog ------------------------------------------------------------
    // Apply took the transform length N (Sp_Samples): the spectrum has N/2 bins.
    Notice<int32_t> TransformLengthApplied;
    // Apply took a display mode, named as the dialog's list names it ("Single Trace", ...).
    Notice<const std::string&> DisplayModeApplied;
    // Apply has ended with every page applied: the Spectrum window's measurement readouts are
    // computed for the spectrum on show while a measurement is on.
    Notice<> OptionsApplied;
    // Apply or Cancel has reloaded the views (a step of kind Reload to the first position): a
    // Spectrum window that closed before its layout was done opens and lays out, and the shown
    // spectrum references take their values for the axes in force.
    Notice<> OptionsReloaded;
    // Apply or Cancel took another waterfall kind (BscanShow); `from` is the kind before. An open
    // waterfall of that kind gives way to one of the new kind at its place and size; with none
    // open, the new kind is the one that opens next.
    Notice<WaterfallKind> WaterfallKindApplied;
    // Apply switched a stereo data set to the other channel: the channel's text for the status
    // bar ("Stereo/right ch.").
    Notice<const std::string&> ChannelApplied;

    // ---- Reference stores and the band filter ------------------------------------------
    // The reference dialog of a view has shown or hidden its slots: `anyShown` is true while
    // at least one of them is drawn.
    Notice<View, bool> ReferencesShown;
    // The band filter has been switched off (BoxFilterOn 0) by its dialog's Cancel or from
    // outside it; the spectrum has been recomputed and redrawn.
    Notice<> BandFilterOff;
    // The Spectrum window has taken new display settings while its reference curves are shown:
    // the spectrum reference store computes the shown slots' display values for the grid and
    // axes in force, before the window builds their draw lists.
    Notice<> SpectrumScalesChanged;
    // The Spectrum window's tools switched on (true) or off: the level line, the markers
    // (their list window open) and the span view.
    Notice<bool> LevelSwitched;
    Notice<bool> MarkersSwitched;
    Notice<bool> SpanSwitched;
    // A view asks for one of the main window's popup menus at a point of the screen.
    Notice<PopupMenu, int, int> PopupRequested;
};

Notices& notices();
// Withdraws every answer (a fresh state for each test).
void resetNotices();

} // namespace tq
