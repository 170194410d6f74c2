#pragma once
// The Spectrum window's crosshair: two lines through the mouse with the frequency and level
// readouts above the plot's right end while a mouse button is held on the plot (or while a
// marker is placed, when the lines stand on the point it snapped to). The plot's mouse drives
// it and the marker placing.
#include <QPointF>
#include <string>

#include "views/spectrum/SpectrumCursor.h"

class QLabel;

namespace tq::views {
class InvertLines;
}

namespace tq::spectrum {

class frmFFT_A;

class SpectrumCrosshair {
public:
    // The lines lie over the plot; the frequency readout `lblMyFr` is the window's, the level
    // readout is made here. Both live while a button is held.
    SpectrumCrosshair(frmFFT_A& w, QLabel* lblMyFr);

    // The plot's mouse (x, y in plot pixels).
    void plotMouseDown(Qt::MouseButton button, QPointF pos);
    void plotMouseMove(Qt::MouseButtons buttons, QPointF pos);
    void plotMouseUp();

    // The frequency under the mouse and the crosshair lines (hidden while a marker is placed,
    // when they stand on the snapped point). False, with nothing moved, off the plot.
    bool CursorFreq();
    void ShowCursorReadout();
    void hideCrosshair();
    // The readout's frequency taken from the cursor: its value and its number as shown.
    void takeReadout();

    CursorAxis cursorAxis() const;
    LevelAxis levelAxis() const;
    float mouseX() const { return MouseX_; }
    const CursorFreqValue& cursor() const { return cursor_; }
    float readoutHz() const { return ReadoutHz_; }
    const std::string& readoutNumber() const { return lblTime_; }

    views::InvertLines* lines() const { return crosshair_; }   // 0 lnVert, 1 lnPec_G
    QLabel* lblMyFr() const { return lblMyFr_; }
    QLabel* lbldB() const { return lbldB_; }

private:
    frmFFT_A& w_;
    views::InvertLines* crosshair_ = nullptr;
    QLabel* lblMyFr_ = nullptr;
    QLabel* lbldB_ = nullptr;
    float MouseX_ = 0, MouseY_ = 0;   // last mouse position on the plot
    CursorFreqValue cursor_;          // CursorUnit and CursorHz
    float ReadoutHz_ = 0;
    std::string lblTime_;             // the readout's frequency number as shown
};

} // namespace tq::spectrum
