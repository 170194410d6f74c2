#pragma once
// The reference slots in the shared state and what the three reference dialogs do with them
// that needs no dialog: a slot's fields by number, the display values of a spectrum slot
// (ReferenseAktivate), the range test and the working files written from the current trace.
// The file layouts and the user's copies are import/RefFiles.h. No widgets; messages go
// through the platform's message boxes.
#include <cstdint>
#include <string>
#include <vector>

#include "core/CommonSettings.h"
#include "engine/RefDisplay.h"
#include "import/RefFiles.h"

namespace tq::refs {

// The reference file formats and the user's copies, as the stores and their dialogs name them.
using import::Extension;
using import::FileCheck;
using import::KillFile;
using import::LoadCopy;
using import::MaxFileLength;
using import::ReadFileBytes;
using import::ReadRefFile;
using import::RefFile;
using import::RefKind;
using import::SaveCopy;
using import::WorkingFile;
using import::kMsgCorrupted;

// The fields of one slot (1 or 2) of each store, bound to the shared state.
struct SpecSlot {
    Flag& On;                 // Ref1On: drawn in the Spectrum window
    Flag& Loaded;             // Ref1Loaded
    Flag& Valid;              // Ref1Valid
    Flag& NewLevel;           // Ref1NewLevel
    std::string& LineColor;   // Line1Color
    std::vector<float>& Data; // Ref1Data: linear amplitudes of bins 0 .. Bins as stored
    std::vector<float>& Val;  // Ref1Val: display values
    int32_t& Bins;
    float& MaxFreq;
    float& Df;
    int32_t& FullScale;
};
SpecSlot specSlot(int s);

struct OscSlot {
    Flag& On;
    Flag& Valid;
    std::string& Color;
    int32_t& Samples;
    std::vector<float>& Data;
    float& FullScale;
    double& TimeSpan;
};
OscSlot oscSlot(int s);

struct PhSlot {
    Flag& On;
    Flag& Valid;
    std::string& Color;
    int32_t& Count;
    float& MaxFreq;
    float& Df;
    std::vector<float>& Data;
};
PhSlot phSlot(int s);

// Messages of the reference dialogs (title "Tolmarquesta® VELD").
inline constexpr const char* kMsgWrongFormat = "Wrong File Format!";
inline constexpr const char* kMsgOutOfRange = "Out of range!";
inline constexpr const char* kMsgInvalid = "Reference file does not exist or is invalid";
void Message(const char* text, bool critical);

// Rebuilds the display values Val of spectrum slot s for the current bin width, maximum
// frequency and amplitude axis, and cuts its bin count to the current frequency range when
// it reaches above it. A slot without data, a stored full scale of 0 on the dB axis or a bin
// width of 0 end it where it stands.
void ReferenseAktivate(int s);
// The selected slot RefNo and every shown slot (a shown slot that is not selected would keep
// values in the unit of the axis it was built for).
void ReferenseAktivate();

// The range test of a spectrum or phase reference against the current frequency grid: its
// maximum frequency above the current bin width and its bin width below the current maximum
// frequency.
bool InRange(float maxFreq, float binWidth);

// The working file of slot s written from the current trace: the spectrum (the whole SpMag
// buffer), the O-scope trace (TimeData) or the phase (SpPhase, over the file that is there).
// A failure shows its message and leaves the working file as it was; returns false then.
bool WriteSpecRef(int s);
bool WriteOscRef(int s);
bool WritePhRef(int s);

} // namespace tq::refs
