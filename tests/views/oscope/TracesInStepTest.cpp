// Trace stepping from the scroll bar of the Spectrum or the O-scope window keeps every open
// view on the same trace: the other bar follows without stepping again, and the Spectrum,
// O-scope and Phase windows all draw the trace just computed.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QScrollBar>
#include <cmath>

#include "core/CommonSettings.h"
#include "core/WorkFile.h"
#include "engine/Engine.h"
#include "engine/Measurements.h"
#include "support/SineWorkFile.h"
#include "support/TempFolder.h"
#include "views/oscope/OscopeWindow.h"
#include "views/phase/PhaseWindow.h"
#include "views/spectrum/SpectrumReadoutPanel.h"
#include "views/spectrum/SpectrumWindow.h"

using namespace tq;

namespace {

class TracesInStepTest : public ::testing::Test {
protected:
    test::TempFolder folder;

    void SetUp() override {
        workFile().close();
        // Trace t: one sine of 8 + 3·t cycles, so the peak bin names the trace.
        ASSERT_TRUE(test::loadWorkFile(folder.file("temp.sp"), 8, 1024, 1024, [](int t, int i) {
            return static_cast<float>(0.5 * std::sin(2 * M_PI * (8 + 3 * t) * i / 1024.0 + 0.1 * t));
        }));
        ASSERT_TRUE(spectrum::ComputeSpectrum());   // the first spectrum opens the Spectrum window
        ASSERT_NE(spectrum::spectrumWindow(), nullptr);
        ASSERT_NE(oscope::LoadOscope(), nullptr);
        ASSERT_NE(phase::LoadPhase(), nullptr);
    }
    void TearDown() override {
        if (auto* w = spectrum::spectrumWindow()) w->close();
        if (auto* w = oscope::oscopeWindow()) w->close();
        if (auto* w = phase::phaseWindow()) w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        workFile().close();
    }

    // Every open window shows trace t.
    static void expectAllOn(int t) {
        auto& c = cs();
        EXPECT_EQ(c.ct.CurTrace, t);
        EXPECT_EQ(c.ct.TracePos, 1 + int64_t(t) * 1024 * 4);
        EXPECT_EQ(c.sp.PeakBin, 8 + 3 * t);
        auto* sp = spectrum::spectrumWindow();
        auto* os = oscope::oscopeWindow();
        auto* ph = phase::phaseWindow();
        EXPECT_EQ(sp->HS()->value(), t);
        EXPECT_EQ(os->HS()->value(), t);
        oscope::TraceInput in{&c.sp.TimeData, c.ds.Sp_Samples, os->layout().MidY, os->YPix(), false};
        EXPECT_EQ(os->TracePts(), oscope::TracePoints(in, os->decimation().DecStep, os->decimation().XStep));
        EXPECT_EQ(ph->PhasePts(), phase::PhasePoints(c.sp.SpPhase, c.sp.PhaseCount, ph->decimation(),
                                                     ph->layout().HalfH));
        // The O-scope's trace is that of the work file's trace t.
        const float s = os->TracePts().size() > 40 ? c.sp.TimeData[40] : 0;
        EXPECT_NEAR(s, 0.5 * std::sin(2 * M_PI * (8 + 3 * t) * 40 / 1024.0 + 0.1 * t), 1e-6);
    }
};

} // namespace

TEST_F(TracesInStepTest, EachScrollBarMovesTheOthers) {
    expectAllOn(0);
    oscope::oscopeWindow()->HS()->setValue(3);
    expectAllOn(3);
    spectrum::spectrumWindow()->HS()->setValue(5);
    expectAllOn(5);
    oscope::oscopeWindow()->HS()->setValue(1);
    expectAllOn(1);
    // With a spectrum measurement on, a step from the O-scope recomputes its readout as well.
    cs().sp.AnActive = cs().sp.SnrOn = -1;
    oscope::oscopeWindow()->HS()->setValue(7);
    expectAllOn(7);
    const auto captions = NewValue();
    ASSERT_TRUE(captions[0].has_value());
    EXPECT_EQ(spectrum::spectrumWindow()->readoutPanel().An(0)->text().toStdString(), *captions[0]);
    cs().sp.AnActive = cs().sp.SnrOn = 0;
}
