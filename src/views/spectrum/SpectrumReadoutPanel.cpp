#include "views/spectrum/SpectrumReadoutPanel.h"

#include <QLabel>

#include "core/CommonSettings.h"
#include "engine/Measurements.h"
#include "views/spectrum/SpectrumReadouts.h"
#include "views/spectrum/SpectrumWindow.h"

namespace tq::spectrum {

SpectrumReadoutPanel::SpectrumReadoutPanel(frmFFT_A& w) : w_(w) {
    for (size_t i = 0; i < An_.size(); ++i) {
        auto* l = new QLabel(&w);
        l->setObjectName(QStringLiteral("An%1").arg(i));
        l->setMargin(0);
        l->setIndent(0);
        l->setTextFormat(Qt::PlainText);
        l->hide();
        An_[i] = l;
    }
    spectrumComputed_ = notices().SpectrumComputed.answer([this](const StepReport&) {
        const Spectrum& sp = cs().sp;
        // While a measurement is on, its readout describes every trace the engine computes,
        // also when another window or the player moved to it.
        if (sp.AnActive == kTrue) {
            NewValue();
            UpdateAn();
        }
    });
    // The Options applied: the readouts of the measurements on, for the spectrum on show.
    optionsApplied_ = notices().OptionsApplied.answer([this] {
        if (cs().sp.AnActive == kTrue) NewValue();
    });
}

void SpectrumReadoutPanel::NewValue() {
    const auto captions = tq::NewValue();
    for (int i = 0; i < kMeasureCount; ++i) {
        if (!captions[size_t(i)]) continue;
        QLabel* l = An_[size_t(i)];
        l->setText(QString::fromStdString(*captions[size_t(i)]));
        l->adjustSize();
    }
}

void SpectrumReadoutPanel::UpdateAn() {
    std::array<int, kMeasureCount> widths{};
    std::array<bool, kMeasureCount> shown{};
    for (int i = 0; i < kMeasureCount; ++i) {
        shown[size_t(i)] = MeasureFlag(Measure(i)) != 0;
        widths[size_t(i)] = An_[size_t(i)]->width();
    }
    const auto lefts = ReadoutRow(w_.layout().picLeft, widths, shown);
    for (int i = 0; i < kMeasureCount; ++i) {
        QLabel* l = An_[size_t(i)];
        if (lefts[size_t(i)]) l->move(*lefts[size_t(i)], 0);
        l->setVisible(shown[size_t(i)]);
    }
}

} // namespace tq::spectrum
