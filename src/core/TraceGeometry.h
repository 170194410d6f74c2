#pragma once
// The current-trace geometry of a loaded data set: which trace a scroll position shows, where
// that trace lies in the work file, the rules a move of the current position follows, and the
// deletion of the work files.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/Codes.h"

namespace tq {

// Maps scroll positions to traces of the work file from NoTraces, ModeFFT, AverVal and
// Sp_Samples: sets ScrollMax (at most 32767), TraceStep, StepBytes and CurTrace = 0.
// Every position p <= ScrollMax addresses trace p * TraceStep, which exists; a data set of at
// least one trace has at least position 0 in every display mode.
void BigFile();

// ---- Where a trace lies ----------------------------------------------------------------------
// The 1-based byte position in the work file of trace t (counted from 0): TraceBase + 4·N·t with
// N = Sp_Samples, the traces following each other without gaps. 64-bit: a work file beyond
// 2 GiB steps as any other.
int64_t TraceOffset(int64_t trace);
// The 1-based byte position of scroll position p: its trace p·TraceStep, in Average mode the
// first trace of the group of AverVal traces that the position stands for.
int64_t PositionOffset(int64_t position);

// ---- Rules of a move of the current position -------------------------------------------------
// Peak-hold across moves: a move back while Peak-hold is shown suspends it (Single Trace is
// shown, the held maxima are emptied and PeakHoldPaused is set); a move forward while it is
// suspended shows Peak-hold again, holding anew from the trace reached. PeakHoldPaused stays set
// until the Options reset it.
void PeakHoldMovedBack();
void PeakHoldMovedForward();
// The held maxima emptied with `bins` entries.
void ClearPeakHold(size_t bins);
// A move by hand (a scroll bar or its keys) from position `from` to `to`: the Peak-hold rules
// above, and, while the waterfall of the kind BscanShow names is open, ScrollBack says the
// direction of a move to another position (the waterfall's row enters at the top going
// forwards, at the bottom going back). With no waterfall open ScrollBack stays as it is.
void HandMoveRules(int32_t from, int32_t to);

// ---- What moved the current trace ------------------------------------------------------------
// Every spectrum computed is reported with what asked for it (core/Notices.h, SpectrumComputed),
// and each open view decides from that how it follows.
enum class StepKind : uint8_t {
    None,     // no step: the trace on show computed anew for a plot laid out or a data set loaded
    Scroll,   // a scroll bar moved to the position: by hand, by its keys or by code
    Play,     // one step of the player's Fwd or Rew; to the same position, Rew's redraw of the
              // trace on show before its first step back
    First,    // the player's First: position 0
    End,      // the player's End: the last position
    Filter,   // the band filter or the whitening set or switched: spectrum and time trace change
    Span,     // the autotune set or switched: the spectrum's frequency axis follows the span
    Gain,     // the gain set or switched: the time trace's amplitude changes
    Settings, // display settings applied (the Options' Apply or Cancel, an axis command): the
              // views named in `views` take them and draw anew (a waterfall its palette
              // PalPath); the others follow the trace
    Reload,   // every open view starts again after new axes, a new transform length or new
              // display settings: its scales, its bar on the position reached, its drawing
    References, // the reference slots of the view named in `views` changed (RefChange): that
                // view draws them; the others follow the trace
    Display,    // a colour or the grid of the view named in `views` changed, no scale moved
                // (DisplayChange): that view draws its plot anew; the others follow the trace
};

// What changed in a view's reference slots (bits of StepReport::refs), and what the view does.
enum RefChange : uint8_t {
    RefShown = 1,     // slots shown or hidden, their data as they were: the Spectrum's reference
                      // plot drawn anew, the O-scope's and the Phase window's grid and curves
    RefSpanLists = 2, // a slot hidden while a span is shown: the Spectrum's span lists anew
    RefBuilt = 4,     // slots set, loaded or confirmed: their curves built from their data and drawn
    RefColour = 8,    // a slot's colour: the curves drawn again in it
    RefHidden = 16,   // every slot hidden from the menu: the plot's grid and curve drawn anew
};

// What changed in a view's display (bits of StepReport::display), and what the view draws.
enum DisplayChange : uint8_t {
    DisplayLine = 1,     // the curve's colour: the curve drawn again in it, on the plot as it is
    DisplayBack = 2,     // the plot's back colour: the plot cleared, its grid and curve drawn anew
    DisplayGrid = 4,     // the grid's colour: the grid drawn again in it, and the curve
    DisplayGridOn = 8,   // the grid switched on
    DisplayGridOff = 16, // the grid switched off: its lines drawn over in the back colour
    DisplayFlip = 32,    // the O-scope's trace turned upside down or upright again: the trace
                         // drawn anew and the cursors put back on it
};

// A set of views, one bit for each.
constexpr uint8_t ViewBit(View v) { return static_cast<uint8_t>(1u << static_cast<unsigned>(v)); }

struct StepReport {
    StepKind kind = StepKind::None;
    int32_t from = 0;            // the position before the step
    int32_t to = 0;              // the position now shown (CurTrace)
    bool followRange = false;    // Filter: the amplitude range follows the processed spectrum
    uint8_t views = 0;           // Settings, and a Reload that applies settings too: the views
                                 // whose settings were applied (ViewBit)
    bool newScale = false;       // Settings of the O-scope: its amplitude labels from a new scale
    uint8_t refs = 0;            // References: what changed (RefChange)
    uint8_t display = 0;         // Display: what changed (DisplayChange)
    bool restart = false;        // Settings of a waterfall: it starts again before it takes the
                                 // palette (the frequency waterfall's rows, the time waterfall's
                                 // legend, axis and rows for a new trace length)
    bool concerns(View v) const { return (views & ViewBit(v)) != 0; }
    bool refsChanged(RefChange r) const { return (refs & r) != 0; }
    bool displayChanged(uint8_t d) const { return (display & d) != 0; }
    // The position changed: the open waterfall adds a row for it.
    bool moved() const { return from != to; }
};

// Deletes one work file. A file that cannot be opened for reading and writing (a read-only
// file) stays where it is. Never reports.
void KillTempFile(const std::string& path);

// temp.sp, temp_l.sp, temp_r.sp, test.bmp and span.sp of the program folder, in that order.
void KillWorkFiles();

} // namespace tq
