#pragma once
// The O-scope's zoom and crosshair. The left button held over the plot shows a crosshair with
// the time and the amplitude under the pointer; in zoom mode the right button drags a band
// whose time range, once released, becomes the window on show and the newest entry of the
// zoom history. ZoomBack steps back through the history, NoZoom shows the whole trace again.
// The band's samples and times and the readouts come from OscopeTools; the time axis, the
// references and the trace of the window on show are the O-scope window's, which this part
// asks to follow.
#include <QImage>
#include <QPointF>
#include <cstdint>
#include <vector>

#include "views/oscope/OscopeTools.h"

class QLabel;

namespace tq::views {
class InvertLines;
}

namespace tq::oscope {

class frmTime;

class OscopeZoom {
public:
    // The crosshair's readouts and the zoom icon, made on the window.
    explicit OscopeZoom(frmTime& w);
    OscopeZoom(const OscopeZoom&) = delete;
    OscopeZoom& operator=(const OscopeZoom&) = delete;
    // The crosshair and the band over the plot, above every other item on it: made once those
    // are.
    void makeLines();

    // Zoom In puts the window into zoom mode (the history seeded with the window on show, the
    // crosshair following the pointer); the icon shows it. ZoomBack steps back one zoom;
    // NoZoom shows the whole trace again and empties the history.
    void ZoomIn();
    void ShowZoomIcon(const QImage& icon);
    void ZoomBack();
    void NoZoom();

    // The window on show is the whole trace of `samples` samples.
    void startWhole(int32_t samples);
    // The crosshair's readouts over the plot's right corner after a new layout.
    void placeReadouts();

    // The mouse over the plot (image coordinates).
    void mouseDown(Qt::MouseButton button, QPointF pos);
    void mouseMove(Qt::MouseButtons buttons, QPointF pos);
    void mouseUp(Qt::MouseButton button);

    // The window on show: its first sample, the sample where drawing stops, and their distance.
    int32_t ZoomFirst() const { return ZoomFirst_; }
    int32_t ZoomEnd() const { return ZoomEnd_; }
    int32_t ZoomSamples() const { return ZoomSamples_; }
    // lstZoomStart, lstZoomEnd, lstX_start and lstX_end: the last entry is the window on show.
    const std::vector<ZoomEntry>& history() const { return history_; }
    QLabel* lblMyTm() const { return lblMyTm_; }
    QLabel* lbldB() const { return lbldB_; }
    QLabel* imgZoom() const { return imgZoom_; }
    views::InvertLines* crosshair() const { return crosshair_; }   // 0 lnPec_V, 1 lnPec_G
    views::InvertLines* band() const { return band_; }             // shZoom's four edges

private:
    float shownEnd() const;
    void showCrossReadouts(float t, float y, bool blank);
    void setBand(float right);
    void restoreZoom(const ZoomEntry& e);

    frmTime& w_;
    QLabel* lblMyTm_ = nullptr;
    QLabel* lbldB_ = nullptr;
    QLabel* imgZoom_ = nullptr;
    views::InvertLines* crosshair_ = nullptr;
    views::InvertLines* band_ = nullptr;

    int32_t ZoomFirst_ = 0, ZoomEnd_ = 0, ZoomSamples_ = 0;
    std::vector<ZoomEntry> history_;
    // The band: its samples from the shown window's first, its times, its left edge's column.
    int32_t BandStart_ = 0, BandEnd_ = 0;
    float BandStartTime_ = 0, BandEndTime_ = 0;
    float bandLeft_ = 0;
};

} // namespace tq::oscope
