#pragma once
// The program's shared state: one CommonSettings object, reached through cs(), holding the
// data-set description, the current-trace geometry, the spectrum arrays, the settings and
// the window state under their established names. Flags are 16-bit integers holding -1 for
// true and 0 for false; values read from SP.ini keep the file's codes (0/1, 1/2).
//
// Each group is a plain struct. A module that owns a group adds its fields there; state that
// only one module uses stays private to that module.
#include <cstdint>
#include <string>
#include <vector>

#include "core/Codes.h"
#include "core/PhaseArray.h"

namespace tq {

using Flag = int16_t;          // -1 true, 0 false
constexpr Flag kTrue = -1;
constexpr Flag kFalse = 0;

// WView is a number, not a choice: the divisor (1, 2, 4, 6 or 8) of the frequency range the
// Spectrum shows, its initial 1:n zoom. This is its value for the whole range.
inline constexpr int16_t kWViewWhole = 1;

// The fifteen-digit constant the computations use for pi (not the full-precision value).
inline constexpr double Pi = 3.14159265358979;

// The description of the loaded data set and the reader parameters.
struct DataSet {
    int32_t Sp_Samples = 1024;     // N: samples per trace and transform length
    int32_t FFTSize = 1024;        // transform length in use
    int32_t NoTraces = 0;
    // Samples of each trace that came from the file; the rest of the trace, up to Sp_Samples,
    // is zero padding. 0 (or Sp_Samples and above): the whole trace was read.
    int32_t SamplesRead = 0;
    double SampleRate = 0.0;       // Hz, of the source (not divided by NewDS)
    float FullScale = 1.0f;        // amplitude of 0 dBFS
    int16_t BitsPerWord = 16;
    int16_t DataBits = 16;
    int16_t NoChannels = 1;
    int16_t Stereo = 0;
    int64_t DataFileLen = 0;       // bytes of the source file
    int64_t TempFileLen = 0;       // bytes of the work file

    std::string SourcePath;
    std::string ImportPath;
    std::string FileName;
    std::string FileTitle;

    Flag IsWav = 0, IsSht = 0, IsDzt = 0, IsRd3 = 0, IsSgy = 0, IsSg2 = 0, IsDt1 = 0, IsDt = 0,
         IsCsv = 0, IsDat = 0;
    Flag IsOwnFile = 0;
    Flag IsEraSeg2 = 0;

    // Reader parameters.
    DownSampling DS_Mode = DownSampling::Mean;
    Flag PadZero = -1;             // mirror of Padding_Int
    int16_t ReadDS = 1;            // the down-sampling step (NewDS) its samples were read with

    // File Info fields.
    int32_t FileSamples = 0;
    int32_t FileTraces = 0;
    int32_t ScansPerSec = 0;
    float TotalTimeWindow = 0.0f;
    float DztRange = 0.0f;
    int16_t TekChannel = 0;
    float TekVoltPerDiv = 0.0f;

    // Work files (full paths in the program folder).
    std::string TempFile;          // "" while no data set is loaded
    std::string TempFileL;
    std::string TempFileR;
    std::string CurTempFile;

    // Import road.
    Flag WavRiffOK = 0;            // -1 when the WAVE file begins with "RIFF"

    // Audio and text readers: the O-scope's vertical full scale as the CSV reader leaves it.
    float VertRange = 0.0f;

    // The O-scope's vertical unit and Reference (the volts over its eight divisions in the Volt
    // unit) for this data set, which the O-scope and the time waterfall show it in: those its
    // kind brings (volts for samples in volts, bits for every kind but WAVE, the Reference of a
    // waveform sheet or a sample list), else the settings' as it came on show. The
    // Options' Apply sets them for the data set on show; what a data set brings never becomes a
    // setting.
    VerticalUnit ShowVertical = VerticalUnit::Bits;
    float Reference = 1.0f;

    // What a read changed of its file: samples that were not numbers (NaN), infinite or beyond
    // any measured value (1e30), which the work file holds as 0, a CSV table cut at MaximumLinesToRead rows (the rows read),
    // and a file shorter than its header says: what its header counts, what it holds and what was read, in words.
    int64_t NonFiniteSamples = 0;
    int32_t CsvRowsCut = 0;
    std::string ShortFile;
};

// How many samples of a trace of N came from the file (the rest is zero padding).
inline int32_t ReadSamplesOf(const DataSet& d, int32_t N) {
    return d.SamplesRead > 0 && d.SamplesRead < N ? d.SamplesRead : N;
}

// The samples of a waveform sheet and of a CSV table are volts already: the O-scope and the
// time waterfall show them in volts as they are (a sample unit is a volt, so the full range of
// 2 FullScale units spans 2 FullScale volts), whatever the Reference and the unit set.
inline bool SamplesInVolts(const DataSet& d) { return d.IsSht != 0 || d.IsCsv != 0; }
// The volts that the data set's full range of 2 FullScale sample units spans: Reference, or
// 2 FullScale for samples in volts.
inline float VoltsOfFullRange(const DataSet& d, float Reference) {
    return SamplesInVolts(d) ? 2.0f * d.FullScale : Reference;
}
// The unit the data set is shown in: volts for samples in volts, else its own unit.
inline VerticalUnit UnitShown(const DataSet& d) { return SamplesInVolts(d) ? VerticalUnit::Volt : d.ShowVertical; }

// The sample value at the O-scope's top edge when a data set opens: its full scale, and for a
// waveform sheet four of the sheet's own divisions (the plot is eight divisions high, so it
// opens at the volts per division the sheet was recorded with).
inline float OpeningVertRange(const DataSet& d) {
    const float sheet = 4.0f * d.TekVoltPerDiv;
    if (d.IsSht != 0 && sheet > 0 && sheet <= 3.4e38f) return sheet;
    return d.FullScale;
}

// The current-trace geometry. TracePos = TraceBase + CurTrace * StepBytes (1-based byte
// position in CurTempFile of the trace to compute next). Byte positions are 64-bit.
struct CurrentTrace {
    int32_t CurTrace = 0;
    int16_t ScrollMax = 0;
    int16_t TraceStep = 0;
    int64_t StepBytes = 0;
    int64_t TraceBase = 1;
    int64_t TracePos = 1;
};

// The settings of SP.ini (section order as the file has them) and the settings that start
// from fixed values at every start-up.
struct Settings {
    // [Gen]
    // The trace length chosen in the Options (the key Sp_Samples): the length a WAVE is cut
    // into. A read never changes it; the data set on show has its own (DataSet::Sp_Samples).
    int32_t Sp_Samples = 1024;
    FileKind Fil = FileKind::Dzt;           // the import dialog's default kind
    int16_t NewDS = 1;
    int16_t Padding_Int = 1;
    WaterfallKind BscanShow = WaterfallKind::Frequency;
    int16_t StSp = 1;
    int16_t StPh = 0;
    int16_t StOs = 0;
    int16_t StWat = 0;
    // [TimeWindow]
    std::string Time_LineColor = "65280";
    std::string Time_BackColor = "0";
    std::string Time_GridColor = "8421504";
    int16_t ShowGrid = 1;
    float Reference = 1.0f;
    VerticalUnit ShowVertical = VerticalUnit::Bits;
    float RefDel = 4096.0f;
    int16_t TimeWindowed = 0;
    std::string Osc1Color = "65535";
    std::string Osc2Color = "16711935";
    // [FFT]
    FreqAxis DrSet = FreqAxis::Linear;
    std::string FFT_LineColor = "65280";
    std::string FFT_BackColor = "0";
    std::string FFT_GridColor = "8421504";
    int16_t FFT_ShowGrid = 1;
    WindowFunction FFT_Window = WindowFunction::Hann;
    int16_t AverVal = 10;
    AmplitudeAxis YScale = AmplitudeAxis::Decibel;
    float LogSh = 10.0f;
    CurveStyle AS_Bar = CurveStyle::Line;
    int32_t PlotRange = 150;
    int32_t Offset_Log = 0;
    float Offset_Lin = 100.0f;
    FftMode ModeFFT = FftMode::SingleTrace;
    int16_t dBFS = 1;
    std::string Line1Color = "65535";
    std::string Line2Color = "16711935";
    // [Fasa]
    std::string F_LineColor = "65280";
    std::string F_BackColor = "0";
    std::string F_GridColor = "8421504";
    int16_t F_ShowGrid = 1;
    std::string Ph1Color = "65535";
    std::string Ph2Color = "16711935";
    // [AnFFT]
    int16_t THDdB = 1;
    int16_t Bred = 3;
    // [BScan]
    std::string PalAd = "pal_1.pal";
    int16_t IndP = 0;
    std::string pal[8] = {"pal_1.pal", "pal_2.pal", "pal_3.pal", "pal_4.pal",
                          "pal_5.pal", "pal_6.pal", "pal_7.pal", "pal_8.pal"}; // pal_1 .. pal_8

    // Derived when SP.ini is read (not stored).
    Flag YLinear = 0;
    Flag ShowdBFS = -1;

    // Registry values.
    std::string FormPic;
    Flag MDIBGMode = -1;
    int32_t MaximumLinesToRead = 1000;

    // Not stored; fixed at start-up.
    int16_t WView = kWViewWhole;
    float AutotuneLevel = 10.0f;
    int16_t WavChannel = 1;
    int16_t DSOn = 0;
};

// The spectrum engine's arrays and scalars. Arrays are single precision and indexed from 0;
// a draw list's count is its last index, so a list holds count + 1 points.
struct Spectrum {
    // Recomputed for every trace.
    std::vector<float> TimeData;    // sample i of the current trace as the O-scope shows it
    std::vector<float> TimeData2;   // the same for the time waterfall's entering trace
    std::vector<float> SpMag;       // 0 .. 2N: magnitude of bin b in sample units
    std::vector<float> SpMag2;      // the frequency waterfall's entering trace
    PhaseArray SpPhase;             // 0 .. N: index k holds the phase of bin k-1, degrees
    std::vector<float> SpDisplay;   // 0 .. NoBins: SpMag linear, or dB re FullScale
    std::vector<float> SpDisplay2;  // the frequency waterfall's entering trace
    std::vector<float> PeakHold;    // 0 .. NoBins: held maxima, kept across traces
    int32_t NoBins = 0;             // N/2
    int32_t PhaseCount = 0;         // N/2
    int32_t HoldBins = 0;           // NoBins of the last display step
    float BinWidth = 0.0f;          // Hz
    float MaxFreq = 0.0f;           // Hz
    int32_t PeakBin = 0;
    double PeakFreq = 0.0;          // Hz
    double PeakdB = 0.0;            // dB re FullScale
    float FloordB = 0.0f;           // level of the lowest bin minus TopdB
    float WinGain = 0.0f;           // coherent gain of the window; 0 until first set
    float TopdB = 0.0f;             // dB at the top edge of the Spectrum plot (the window sets it)
    Flag WhiteDone = 0;             // the whitening is applied to the spectrum being computed
    int64_t BottenTracePos = 0;     // 1-based byte position of the last entering trace read

    // Backward scrolling of the views and the waterfalls.
    Flag ScrollBack = 0;            // the current trace moved backwards
    int32_t BottenScan = 0;         // trace of a waterfall's bottom row; > 0 while there is one
    int32_t BottenTrace = 0;        // trace entering at the frequency waterfall's bottom
    Flag TimeScrollBack = 0;        // the time waterfall added its last row at the bottom
    int32_t TimeBottenTrace = 0;    // trace (Average mode: group) entering the time waterfall

    // Band filter.
    Flag BoxFilterOn = 0;
    float FilterHP = 0.0f, FilterLP = 0.0f;      // pass edges, Hz
    float HPEdge = 0.0f, LPEdge = 0.0f;          // stop edges, Hz
    float HPBin = 0.0f, LPBin = 0.0f;            // pass edges in (fractional) bins
    int32_t HPEdgeBin = 0, LPEdgeBin = 0;        // stop edges in whole bins
    float FilterBinWidth = 0.0f;                 // Hz per bin
    int32_t HPStep = 0, LPStep = 0;              // taper steps, degrees per bin

    // Whitening.
    Flag WhiteOn = 0;
    float WhiteLowF = 0.0f, WhiteHighF = 0.0f;
    float WhiteRe = 0.0f, WhiteIm = 0.0f;
    int32_t WhiteLowBin = 0, WhiteHighBin = 0;

    // Gain of the time samples.
    Flag GainOn = 0;
    float GainDb = 0.0f;
    float GainFactor = 0.0f;

    // Other processing switches.
    Flag AutotuneOn = 0;
    Flag AnActive = 0;              // one of the six spectrum measurements is on
    Flag SnrOn = 0, ThdOn = 0, SinadOn = 0, SfdrOn = 0, EnobOn = 0, ThdNOn = 0;

    // Span (autotune, span dialog).
    Flag SpanMode = 0;
    float SpanStart = 0.0f, SpanEnd = 0.0f, SpanWidth = 0.0f;   // Hz
    int32_t SpanBinStart = 0, SpanBinEnd = 0;
    double CenterFr = 0.0;          // the span dialog's centre, Hz
    float SpanFr = 0.0f;            // the span dialog's width, Hz

    // Draw lists.
    int32_t DrawPoints = 0;         // points per curve the Spectrum window asks for
    int32_t DrawStep = 1;           // bins per group of the list built last
    std::vector<float> DrawAmp{0.0f}, DrawLogX{0.0f};
    int32_t DrawCount = 0;
    std::vector<float> DrawAmp2{0.0f}, DrawLogX2{0.0f};   // same count as DrawAmp
    std::vector<float> SpanDrawAmp{0.0f};
    int32_t SpanDrawCount = 0;

    // Spectrum reference slots (filled by the reference store) and their draw lists.
    Flag RefOn = 0, Ref1On = 0, Ref2On = 0;
    int16_t RefNo = 0;
    std::vector<float> Ref1Val, Ref2Val;         // 0 .. Ref1Bins / Ref2Bins
    int32_t Ref1Bins = 0, Ref2Bins = 0;
    float Ref1MaxFreq = 0.0f, Ref2MaxFreq = 0.0f;
    float Ref1Df = 0.0f, Ref2Df = 0.0f;
    std::vector<float> RefDraw1{0.0f}, RefDraw2{0.0f}, RefDrawLog1{0.0f}, RefDrawLog2{0.0f};
    int32_t RefDrawCount1 = 0, RefDrawCount2 = 0;
    std::vector<float> RefSpan1{0.0f}, RefSpan2{0.0f};
    int32_t RefSpanCount1 = 0, RefSpanCount2 = 0;
    // What the store holds for each slot: the linear amplitudes of bins 0 .. Ref1Bins as they
    // were set or read, the full scale they were taken at, and the store's flags.
    std::vector<float> Ref1Data, Ref2Data;
    int32_t Ref1FullScale = 0, Ref2FullScale = 0;
    Flag Ref1Loaded = 0, Ref2Loaded = 0;         // the view may rebuild the slot's curve
    Flag Ref1Valid = 0, Ref2Valid = 0;           // the slot holds data that was set or read
};

// Window-open flags, the active view and the main window's own state.
struct WindowState {
    int16_t TBButtonCount = 105;
    int32_t FormTopOffset = 1200;
    View ActiveView = View::None;   // the view window in front
    Flag SpOpen = 0, OsOpen = 0, PhOpen = 0, BscanOpen = 0, BscanTimeOpen = 0;
    Flag AllOpen = 0;
    bool SettingsUnsaved = false;   // a write of SP.ini failed: the settings in use are not the file's
    Flag MarkersOn = 0;       // marker function on: list window open
    Flag MarkerMode = 0;      // marker placing mode: a left click on the curve pins a marker
    int32_t MarkerCount = 0;  // markers placed, 0 .. 20
    int16_t SelMarker = 0;    // number of the marker selected in the list, 0 for none
    // One stored position per marker in list order: its frequency in Hz on a linear axis
    // outside span mode, the plot width over its column on a logarithmic axis or in span mode.
    std::vector<double> MarkerPos;
    Flag PlayPause = 0;
    Flag ReaderBusy = 0;      // a reader or writer is at work (a read from its start to its commit)
    std::string CDFileName;   // file name held by the main window's file dialog; "" = not read

    // O-scope state that the main window's per-window menus and status texts read.
    Flag TimeZoom = 0;        // O-scope zoom mode on
    Flag Flipped = 0;         // O-scope trace shown flipped
    std::string TimeRange;    // text of the visible time range (O-scope, time waterfall)
    double TimeSpan = 0.0;    // seconds: the length of the visible trace window
    float ZoomStart = 0.0f;   // start time of the visible window, display units (0 unzoomed)
    Flag TimeCross = 0;       // O-scope crosshair drawing on
    float VoltRange = 0.0f;   // volts over the O-scope's 8 vertical divisions
    int32_t BitsRange = 0;    // the vertical full scale in Bits mode
    Flag CursorOn = 0;        // the O-scope's measurement cursors are shown
    // O-scope amplitude readouts: each one on, and any of them on.
    Flag MaxAOn = 0, MinAOn = 0, PtPOn = 0;
    Flag AnalysOn = 0;
    int16_t TextIndex = 0;    // current screen-text label of the window in front

    // Import road: the main window's file dialog CD and the add-ons a closed data set switches off.
    int32_t CDFilterIndex = 1;     // filter entry selected when CD last closed
    Flag FirstResize = 0;          // the next Spectrum layout raises the dB offset to the peak
    Flag LevelOn = 0;
    Flag Ref1NewLevel = 0, Ref2NewLevel = 0;
    Flag OscRefOn = 0, PhRefOn = 0, Osc1On = 0, Osc2On = 0;
    // Phase reference slots: shown, number of values, the MaxFreq they were taken at (Hz) and
    // the values (degrees) in SpPhase's order, element k holding bin k - 1.
    Flag Ph1On = 0, Ph2On = 0;
    int32_t Ph1Count = 0, Ph2Count = 0;
    float Ph1MaxFreq = 0.0f, Ph2MaxFreq = 0.0f;
    std::vector<float> Ph1Data, Ph2Data;

    // The reference store's own state of the phase slots: the bin width read from a slot's
    // file (for the range test) and whether it holds valid data.
    float Ph1Df = 0.0f, Ph2Df = 0.0f;
    Flag Ph1Valid = 0, Ph2Valid = 0;
    // O-scope reference slots: the reference store fills them, the O-scope window draws the
    // shown ones (Osc1On, Osc2On while OscRefOn).
    int32_t Osc1Samples = 0, Osc2Samples = 0;    // samples of the reference trace
    std::vector<float> Osc1Data, Osc2Data;       // 0 .. Osc1Samples: sample i, then one 0
    float Osc1FullScale = 0.0f, Osc2FullScale = 0.0f;
    double Osc1TimeSpan = 0.0, Osc2TimeSpan = 0.0;   // seconds the O-scope showed when set
    Flag Osc1Valid = 0, Osc2Valid = 0;           // the slot's working file was read or written
    // The slots the O-scope and Phase reference dialogs act on.
    int16_t OscRefNo = 1, PhRefNo = 1;
    // The reference colour picker: its result (colour text, "" for nothing to change) and the
    // colour of the swatch clicked last in it, kept for the run.
    std::string ChosenRefColor;
    std::string RefPickerColor;
    // The colour picker of the line, background and grid colours: the same two values.
    std::string ChosenColor;
    std::string PickerColor;

    // The Spectrum window's shared values and the view windows' common ones.
    Flag ResizeDone = 0;      // the Spectrum window has finished a layout since its last resize
    double LogBins = 0.0;     // decades of the logarithmic frequency axis
    std::string FreqUnit = "Hz";   // "Hz", "kHz" or "MHz", from the peak frequency
    std::string FrUnit;       // unit of the frequency axis in brackets
    float LevelDb = 0.0f;     // level line, dB
    Flag BredOn = 0;          // dB-bandwidth marks shown
    Flag MarkersFixed = 0;    // markers stay where they are
    Flag PeakHoldPaused = 0;  // Peak-hold paused by a backward move
    std::string InvColor;     // inverse of the back colour of the window in front (decimal text)
    std::string CursorInvColor;    // inverse of the O-scope's back colour
    double GPREdgeOffset = 0.0;    // Hz the GPR filter adds to its band edges (two bin widths)

    // Waterfall palettes, full paths: the palette whose colours the waterfall bitmaps take
    // (PalPath), and the one chosen for the waterfall (PalChosen: PalAd whenever a waterfall
    // opens, a slot of the palette chooser after its OK).
    std::string PalPath, PalChosen;
};

struct CommonSettings {
    DataSet ds;
    CurrentTrace ct;
    Settings st;
    Spectrum sp;
    WindowState ws;
};

// The one instance.
CommonSettings& cs();
// A fresh state (tests start from it).
void resetCommonSettings();

} // namespace tq
