#pragma once
// The Spectrum window's level line: a red line across the plot at the level LevelDb for the
// present scale, with its value label right of the plot and the unit "dB" under the value
// while the value alone fits there.
class QLabel;

namespace tq::views {
class OverlayShapes;
}

namespace tq::spectrum {

class frmFFT_A;

class SpectrumLevelLine {
public:
    // The line is the next shape of `overlay`; its labels are children of the window.
    SpectrumLevelLine(frmFFT_A& w, views::OverlayShapes* overlay);

    // Places the line at LevelDb with its labels. Called while LevelOn.
    void VisaDb();
    // Hides the line and its labels (the level switched off).
    void HideLevel();

    int lnTest() const { return lnTest_; }
    QLabel* lbldbS() const { return lbldbS_; }
    QLabel* lblDb_s() const { return lblDb_s_; }
    // The line's row on the plot, as placed last.
    float LevelY() const { return LevelY_; }

private:
    frmFFT_A& w_;
    views::OverlayShapes* overlay_;
    int lnTest_ = 0;
    QLabel* lbldbS_ = nullptr;
    QLabel* lblDb_s_ = nullptr;
    float LevelY_ = 0;
};

} // namespace tq::spectrum
