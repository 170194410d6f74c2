#include "options/TimePage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

#include "core/Notices.h"
#include "core/NumText.h"
#include "core/SettingsLimits.h"
#include "engine/Engine.h"
#include "options/OptionTexts.h"
#include "views/common/PlotCanvas.h"
#include "views/oscope/OscopeTools.h"
#include "views/waterfall/PalettePage.h"

namespace tq::options {

const std::string kReferenceRefused = "Wrong Reference Value!\nThe Reference is a number of volts above 0, at most " +
                                      NumText(kReferenceMax) + ".";

double DivLimit(VerticalUnit unit, float fullScale, float reference) {
    // Without a Reference (no data set loaded) the volts alone must fit.
    return oscope::MaxVertScale(unit, fullScale, unit == VerticalUnit::Volt && !(reference > 0) ? 1.0f : reference);
}

std::string DivRefused(VerticalUnit unit, float fullScale, float reference) {
    return std::string("Wrong Div value!\nThe Div is a number of ") + (unit == VerticalUnit::Bits ? "bits" : "volts") +
           " per division above 0, at most " + NumText(DivLimit(unit, fullScale, reference)) + ".";
}

namespace {
// The colours in force.
std::string& timeColour(int i) { return ButtonColour(cs().st, 3 + i); }
std::string& phColour(int i) { return ButtonColour(cs().st, 6 + i); }
} // namespace

TimePage::TimePage(DialogState& state, QWidget* parent) : QFrame(parent), state_(state) {
    setObjectName("fmTime");
    auto* osc = new QGroupBox("Oscilloscope", this);
    osc->setGeometry(0, 0, 270, 250);
    auto* ph = new QGroupBox("Phase", this);
    ph->setGeometry(276, 0, 268, 140);
    auto* wat = new QGroupBox("Waterfall", this);
    wat->setGeometry(276, 146, 268, 244);

    const char* colourCaptions[3] = {"Line Color", "Background", "Grid Color"};
    for (int i = 0; i < 3; ++i) {
        caption(colourCaptions[i], osc, 8, 24 + 30 * i, 100);
        Color[i] = ColourButton(osc, 3 + i, state_);
        Color[i]->setGeometry(110, 24 + 30 * i, 40, 23);
        caption(colourCaptions[i], ph, 8, 24 + 30 * i, 100);
        Color[3 + i] = ColourButton(ph, 6 + i, state_);
        Color[3 + i]->setGeometry(110, 24 + 30 * i, 40, 23);
    }
    CH_t = new QCheckBox(" Show Grid", osc);
    CH_t->setGeometry(160, 24, 100, 22);
    caption("Vertical scale", osc, 8, 118, 100);
    cmbShowVertical = pickList("cmbShowVertical", "Vertical scale", osc, 110, 118, 100);
    caption("Reference", osc, 8, 150, 100);
    txtReference = new QLineEdit(osc);
    txtReference->setGeometry(110, 150, 100, 23);
    txtReference->setAccessibleName("Reference");
    caption("(Volt/Bits)/Div", osc, 8, 182, 100);
    txtRefTime = new QLineEdit(osc);
    txtRefTime->setGeometry(110, 182, 100, 23);
    txtRefTime->setAccessibleName("(Volt/Bits)/Div");
    caption("Trace shown", osc, 8, 214, 100);
    Combo1 = pickList("Combo1", "Trace shown", osc, 110, 214, 140);
    Combo1->setToolTip("Windowed: the O-scope shows the trace through the FFT window; Not Windowed: the trace as read");

    chFasa = new QCheckBox("Show Grid", ph);
    chFasa->setGeometry(160, 24, 100, 22);

    optSpectr = new QRadioButton("Frequency domain", wat);
    optTime = new QRadioButton("Time domain", wat);
    optSpectr->setGeometry(8, 22, 130, 22);
    optTime->setGeometry(140, 22, 120, 22);
    // The palette collection's place.
    fraPalette = new QGroupBox(wat);
    fraPalette->setObjectName("fraPalette");
    fraPalette->setGeometry(4, 50, 260, 190);
    fraPalette->setFlat(true);
    palettePage_ = new waterfall::PalettePage(state_.draft, fraPalette);
    palettePage_->setGeometry(fraPalette->contentsRect());
    palettePage_->show();

    connect(cmbShowVertical, &QComboBox::activated, this, [this](int) { cmbShowVertical_Click(); });
    connect(txtReference, &QLineEdit::textChanged, this, [this] { txtReference_Change(); });
    // The picks go into the dialog's copy of the settings.
    Settings& d = state_.draft;
    connect(Combo1, &QComboBox::activated, this, [&d](int i) { d.TimeWindowed = i == 0 ? 1 : 0; });
    connect(optSpectr, &QRadioButton::toggled, this, [&d](bool on) {
        if (on) d.BscanShow = WaterfallKind::Frequency;
    });
    connect(optTime, &QRadioButton::toggled, this, [&d](bool on) {
        if (on) d.BscanShow = WaterfallKind::Time;
    });
}

// ---- Filling --------------------------------------------------------------------------------

void TimePage::FillTime() {
    auto& c = cs();
    auto& s = c.st;
    TimeRedraw_ = false;
    for (int i = 0; i < 3; ++i) {
        PaintColourButton(Color[i], 3 + i, timeColour(i));
        oscope_.colours[i] = timeColour(i);
    }
    oscope_.ShowGrid = s.ShowGrid;
    CH_t->setChecked(s.ShowGrid == 1);
    setItems(cmbShowVertical, {"Volt", "Bits"});

    const QSignalBlocker block(txtReference);
    // The unit and Reference shown: those of the data set on show, else the settings'. Samples in
    // volts are shown in volts whatever the unit set.
    const bool volts = SamplesInVolts(c.ds);
    const VerticalUnit unit = loaded() ? UnitShown(c.ds) : s.ShowVertical;
    const float reference = loaded() ? c.ds.Reference : s.Reference;
    cmbShowVertical->setEnabled(!volts);
    if (unit == VerticalUnit::Volt) {
        txtReference->setText(qs(NumText(reference)));
        cmbShowVertical->setCurrentIndex(0);
        // Samples in volts need no Reference: the box shows the volts per division drawn.
        txtReference->setEnabled(!volts);
        txtRefTime->setText(qs(NumText(volts ? c.ds.VertRange / 4.0f : s.RefDel)));
    } else if (unit == VerticalUnit::Bits) {
        txtReference->setText(qs(NumText(2.0 * c.ds.FullScale + 1)));
        cmbShowVertical->setCurrentIndex(1);
        txtReference->setEnabled(false);
        txtRefTime->setText(qs(NumText(static_cast<int64_t>(Fix(c.ds.VertRange / 4.0)))));
    }
    oscope_.ShowVertical = unit;
    oscope_.Reference = reference;
    oscope_.dataUnit = c.ds.ShowVertical;
    oscope_.dataReference = c.ds.Reference;
    oscope_.chosenUnit = s.ShowVertical;
    oscope_.chosenReference = s.Reference;
    oscope_.divText = str(txtRefTime->text());
    oscope_.refText = str(txtReference->text());
    oscope_.div = Val(oscope_.divText);
    oscope_.Reference = s.Reference;
    oscope_.RefDel = s.RefDel;
    oscope_.VoltRange = c.ws.VoltRange;
    oscope_.VertRange = c.ds.VertRange;
    oscope_.BitsRange = c.ws.BitsRange;

    setItems(Combo1, {"Windowed", "Not Windowed"});
    if (s.TimeWindowed == 1) Combo1->setCurrentIndex(0);
    else if (s.TimeWindowed == 0) Combo1->setCurrentIndex(1);
    oscope_.TimeWindowed = windowedApplied_ = s.TimeWindowed;
}

void TimePage::fillPhaseAndKind() {
    auto& s = cs().st;
    for (int i = 0; i < 3; ++i) {
        PaintColourButton(Color[3 + i], 6 + i, phColour(i));
        phase_.colours[i] = phColour(i);
    }
    phase_.F_ShowGrid = s.F_ShowGrid;
    chFasa->setChecked(s.F_ShowGrid == 1);
    kindApplied_ = kindOpening_ = s.BscanShow;
    if (s.BscanShow == WaterfallKind::Time) optTime->setChecked(true);
    else if (s.BscanShow == WaterfallKind::Frequency) optSpectr->setChecked(true);
}

// ---- Handlers -------------------------------------------------------------------------------

void TimePage::cmbShowVertical_Click() {
    auto& c = cs();
    if (cmbShowVertical->currentText() == "Volt") {
        // A Reference of 5 V, which Apply takes with the unit.
        txtReference->setText("5");
        txtReference->setEnabled(true);
        txtRefTime->setText(qs(FormatNum(5 / 8.0, "#0.000")));
    } else {
        txtReference->setEnabled(false);
        txtRefTime->setText(qs(NumText(static_cast<int64_t>(Fix(c.ds.FullScale / 4.0)))));
    }
}

void TimePage::txtReference_Change() {
    if (const std::optional<double> v = StrictNumber(str(txtReference->text())))
        txtRefTime->setText(qs(NumText(*v / 8)));
}

// ---- Apply ----------------------------------------------------------------------------------

void TimePage::oscopeRedraw(bool newAmp) {
    // Labels from RefDel only for a scale this Apply made; otherwise from the scale in force.
    newAmp = newAmp && newScale_;
    if (!cs().ws.OsOpen) return;
    state_.SettingsStep = true;
    state_.SettingsFor |= ViewBit(View::Oscope);
    state_.NewAmp = newAmp;
}

namespace {
// The unit and Reference shown (the data set's on show, else the settings') take those applied;
// the settings take what differs from what was shown, which is what the user changed.
void takeUnit(VerticalUnit unit, float reference) {
    auto& c = cs();
    VerticalUnit& shownUnit = loaded() ? c.ds.ShowVertical : c.st.ShowVertical;
    float& shownReference = loaded() ? c.ds.Reference : c.st.Reference;
    if (unit != shownUnit) c.st.ShowVertical = shownUnit = unit;
    if (reference != shownReference) c.st.Reference = shownReference = reference;
}
} // namespace

void TimePage::ApplyTime() {
    auto& c = cs();
    auto& s = c.st;
    s.ShowGrid = gridFlag(CH_t);

    // Samples in volts are shown in volts, and their Reference plays no part.
    const bool volts = SamplesInVolts(c.ds);
    const VerticalUnit unit = volts || cmbShowVertical->currentText() == "Volt" ? VerticalUnit::Volt : VerticalUnit::Bits;
    float reference = oscope_.Reference;
    if (!volts) {
        // In volts the volts over the eight divisions, as typed: a negative or empty Reference,
        // or 0, is refused with what is taken, never taken without its sign. In bits the
        // Reference plays no part and the one in force stays.
        if (unit == VerticalUnit::Volt) {
            const std::optional<double> ref = StrictNumber(str(txtReference->text()));
            if (!ref || *ref <= 0 || *ref > kReferenceMax) {
                refuse(kReferenceRefused);
                return;
            }
            reference = static_cast<float>(*ref);
        }
        takeUnit(unit, reference);
    }
    if (reference != oscope_.Reference) TimeRedraw_ = true;
    if (unit != oscope_.ShowVertical) TimeRedraw_ = true;
    for (int i = 0; i < 3; ++i)
        if (timeColour(i) != oscope_.colours[i]) TimeRedraw_ = true;
    if (s.ShowGrid != oscope_.ShowGrid) TimeRedraw_ = true;

    const float fullRange = VoltsOfFullRange(c.ds, reference);
    const std::string divRefused = DivRefused(unit, c.ds.FullScale, fullRange);
    const std::optional<double> div = StrictNumber(str(txtRefTime->text()));
    if (!div || !(*div > 0) || *div > DivLimit(unit, c.ds.FullScale, fullRange)) {
        refuse(divRefused);
        return;
    }
    TimeRedraw_ = true;
    // The scale in force stays while unit, Reference and division are those the page showed: the
    // division shown may be rounded (bits are shown whole), and a scale made again from it
    // would move the plot.
    newScale_ = unit != oscope_.ShowVertical || str(txtReference->text()) != oscope_.refText ||
                str(txtRefTime->text()) != oscope_.divText;
    if (!newScale_) {
        oscopeRedraw(false);
        return;
    }
    const std::optional<VerticalScale> v = VerticalScaleOf(unit, *div, c.ds.FullScale, fullRange);
    if (!v) {
        refuse(divRefused);
        return;
    }
    if (v->setsBits) c.ws.BitsRange = v->BitsRange;
    if (v->setsVolt) c.ws.VoltRange = v->VoltRange;
    if (v->setsVert) c.ds.VertRange = v->VertRange;
    s.RefDel = static_cast<float>(*div);
    oscopeRedraw(true);
}

void TimePage::timeWindowedStep() {
    auto& s = cs().st;
    if (s.TimeWindowed != windowedApplied_) {
        if (loaded()) state_.SettingsStep = true;
        TimeRedraw_ = true;
        windowedApplied_ = s.TimeWindowed;
    }
    if (TimeRedraw_) oscopeRedraw(true);
}

void TimePage::kindStep() {
    auto& s = cs().st;
    if (s.BscanShow == kindApplied_) return;
    // An open waterfall of the old kind gives way to one of the new kind at its place and
    // size; with none open, the new kind is the one that opens next.
    notices().WaterfallKindApplied(kindApplied_);
    kindApplied_ = s.BscanShow;
    state_.NeedReload = true;
}

void TimePage::legendStep(bool timeApplied, bool newLength) {
    const auto& c = cs();
    // The open waterfall of the kind in force takes its palette in the settings step; after a
    // reload asked for (or a new kind) the frequency waterfall starts its rows again, after a
    // new length the time waterfall its legend, axis and rows.
    View view{};
    bool restart = false;
    if (c.st.BscanShow == WaterfallKind::Frequency && c.ws.BscanOpen == kTrue) {
        view = View::FreqWaterfall;
        restart = state_.NeedReload;
    } else if (c.st.BscanShow == WaterfallKind::Time && c.ws.BscanTimeOpen == kTrue) {
        // The O-scope group holds the time waterfall's vertical scale; applied once an Apply.
        if (!timeApplied) ApplyTime();
        view = View::TimeWaterfall;
        restart = newLength;
    } else {
        return;
    }
    state_.SettingsStep = true;
    state_.SettingsFor |= ViewBit(view);
    state_.RestartWaterfall = restart;
}

void TimePage::phaseRedraw() {
    if (!cs().ws.PhOpen) return;
    if (loaded()) state_.SettingsStep = true;
    state_.SettingsFor |= ViewBit(View::Phase);
}

void TimePage::phaseStep() {
    cs().st.F_ShowGrid = gridFlag(chFasa);
    phaseRedraw();
}

// ---- Cancel ---------------------------------------------------------------------------------

void TimePage::revertOscope() {
    auto& c = cs();
    auto& s = c.st;
    const OscopeCopy& o = oscope_;
    TimeRedraw_ = false;
    auto back = [this](auto& value, const auto& copy) {
        if (value == copy) return;
        value = copy;
        TimeRedraw_ = true;
    };
    for (int i = 0; i < 3; ++i) back(timeColour(i), o.colours[i]);
    back(s.ShowGrid, o.ShowGrid);
    back(s.ShowVertical, o.chosenUnit);
    back(s.Reference, o.chosenReference);
    back(c.ds.ShowVertical, o.dataUnit);
    back(c.ds.Reference, o.dataReference);
    if (s.TimeWindowed != o.TimeWindowed) {
        s.TimeWindowed = o.TimeWindowed;
        if (loaded()) state_.SettingsStep = true;
    }
    // The scale in force when the page was filled, as it was.
    s.RefDel = o.RefDel;
    c.ws.BitsRange = o.BitsRange;
    c.ws.VoltRange = o.VoltRange;
    c.ds.VertRange = o.VertRange;
    newScale_ = false;
    oscopeRedraw(true);
}

void TimePage::UndoTime() {
    revertOscope();
    if (TimeRedraw_) oscopeRedraw(false);
}

void TimePage::undoPhase() {
    auto& s = cs().st;
    for (int i = 0; i < 3; ++i) phColour(i) = phase_.colours[i];
    s.F_ShowGrid = phase_.F_ShowGrid;
    phaseRedraw();
}

void TimePage::revertKind() {
    // The kind of the opening; an open waterfall of a kind applied since gives way to it again,
    // at its place and size, so that no second one opens beside it.
    cs().st.BscanShow = kindOpening_;
    kindStep();
}

void TimePage::revertClosedOscope() {
    auto& s = cs().st;
    const OscopeCopy& o = oscope_;
    for (int i = 0; i < 3; ++i) timeColour(i) = o.colours[i];
    if (s.TimeWindowed != o.TimeWindowed) {
        s.TimeWindowed = windowedApplied_ = o.TimeWindowed;
        if (loaded()) state_.SettingsStep = true;
    }
}

} // namespace tq::options
