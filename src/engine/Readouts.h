#pragma once
// The readout layer of the six spectrum measurements (SNR, THD, SINAD, SFDR, ENOB, THD+N). An
// analysis of the trace shown (the fit of a record's tones, or the spans of a mean or of held
// maxima) fills one value: the powers of the fundamental, the harmonics, the spurs and the noise,
// each with its standard deviation, and for each readout that cannot be told the rule that says
// so. One function turns that value into the six readouts; one more writes their captions.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace tq {

// The measurements in the order of their readout labels An(0) .. An(5).
enum class Measure { SNR = 0, THD = 1, SINAD = 2, SFDR = 3, ENOB = 4, THDN = 5 };
constexpr int kMeasureCount = 6;

// A value per measurement, indexed by Measure; empty where it cannot be told.
using MeasureValues = std::array<std::optional<double>, kMeasureCount>;

// Why a readout cannot be told: one name per rule.
enum class NotTold : uint8_t {
    Told = 0,
    NoTone,         // the fundamental stands less than 10 dB above the noise in its main lobe
    NotLargest,     // a component below the peak search is the record's largest tone
    AtEdge,         // the fundamental lies at DC or at Nyquist
    Unresolved,     // a component the fit cannot tell from the fundamental
    HarmonicHidden, // a harmonic that cannot be told from DC or the fundamental
    HarmonicOrSpur, // a component that cannot be told from a harmonic's place: that harmonic, or a spur
    ThdUnknown,     // the harmonics together are not known to a quarter of a dB
    SfdrUnknown,    // no harmonic or spur is known that well, or one that is not might be larger
    SpursTogether,  // two spurs that cannot be told apart
    NoiseUntold,    // too little is left beside the tones to tell the noise
    NoUnit,         // THD and THD+N asked for in neither dB nor percent
};

// A power is told when its standard deviation is at most this part of it (a quarter of a dB).
constexpr double kClear = 0.05;
// The fundamental's power must be this many times (10 dB) the noise in the main lobe of the
// window shown: below that there is no tone to measure.
constexpr double kToneMargin = 10.0;

// A power (in the units of the fundamental's) and its standard deviation.
struct Power {
    double power = 0.0;
    double sigma = 0.0;
    bool clear() const { return power > 0.0 && sigma <= kClear * power; }
};

// What an analysis found.
struct ReadoutPowers {
    Power fundamental;
    std::vector<Power> harmonics; // the harmonics whose power is told
    std::vector<Power> spurs;
    double harmonicSum = 0.0;     // the harmonics together, as SINAD and THD+N count them
    double noise = 0.0;           // noise and spurs together
    std::array<NotTold, kMeasureCount> why{}; // per readout, the rule that leaves it untold

    // The readouts that a rule leaves untold (a reason given before stays).
    void deny(std::initializer_list<Measure> measures, NotTold reason);
    void denyAll(NotTold reason);
    bool untold(Measure m) const { return why[size_t(m)] != NotTold::Told; }
};

// Measures a rule leaves untold.
inline constexpr std::initializer_list<Measure> kAllSix = {Measure::SNR,  Measure::THD,  Measure::SINAD,
                                                           Measure::SFDR, Measure::ENOB, Measure::THDN};
inline constexpr std::initializer_list<Measure> kDistortion = {Measure::THD, Measure::SINAD, Measure::SFDR,
                                                               Measure::ENOB, Measure::THDN};
inline constexpr std::initializer_list<Measure> kNoise = {Measure::SNR, Measure::SINAD, Measure::ENOB,
                                                          Measure::THDN};

// One readout: its value, or the rule that leaves it untold.
struct Readout {
    std::optional<double> value;
    NotTold why = NotTold::Told;
};
using Readouts = std::array<Readout, kMeasureCount>;

// The six readouts of an analysis. thdDb 1 gives THD and THD+N in dB, 0 in percent.
Readouts ReadoutsOf(const ReadoutPowers& p, int16_t thdDb);
MeasureValues ValuesOf(const Readouts& r);
// SFDR: the fundamental over the largest harmonic or spur whose power is known, when none that
// is not known might be larger still (in dB; none otherwise).
std::optional<double> SfdrOf(const ReadoutPowers& p);
// The harmonics' powers together (none below 0), and the standard deviation of that sum.
double HarmonicsPower(const ReadoutPowers& p);
double HarmonicsSigma(const ReadoutPowers& p);
// The harmonics together are known to a quarter of a dB: THD can be told from them.
bool ThdKnown(const ReadoutPowers& p);

// The caption of a readout: its prefix, the value rounded to two decimals and written in its
// shortest form (SFDR with its sign turned), and its unit: "SNR: 57.3dB  ", "THD: 0.1%  ",
// "SFDR: -65dB  ", "ENOB: 8Bits  "; "SNR: N/A  " without a value.
std::string MeasureCaption(Measure m, std::optional<double> value, int16_t thdDb);

} // namespace tq
