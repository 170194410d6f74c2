#pragma once
// The O-scope's zoom and crosshair. The left button held over the plot shows a crosshair with
// the time and the amplitude under the pointer; in zoom mode the right button drags a band
// whose time range, once released, becomes the window on show and the newest entry of the
// zoom history. ZoomBack steps back through the history, NoZoom shows the whole trace again.
// The band's samples and times and the readouts come from OscopeTools. The part reads the
// window through a ZoomView value and answers with the new zoom window; the time axis, the
// references and the trace of that window are the O-scope window's to show.
#include <QImage>
#include <QPointF>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "views/oscope/OscopeGeometry.h"
#include "views/oscope/OscopeTools.h"

class QLabel;
class QWidget;

namespace tq::views {
class InvertLines;
class PlotCanvas;
}

namespace tq::oscope {

// What the zoom reads of the O-scope window: the plot's layout, the time unit and the length
// of the unzoomed window, the end time its right-hand time label reads, the amplitude of one
// pixel row and the amplitude unit text.
struct ZoomView {
    Layout layout;
    std::string timeUnit;
    float WinSpan = 0;
    float shownEnd = 0;
    float ampPerPix = 0;
    std::string unitText;
};

class OscopeZoom {
public:
    // The crosshair's readouts and the zoom icon, made on the window.
    explicit OscopeZoom(QWidget& window);
    OscopeZoom(const OscopeZoom&) = delete;
    OscopeZoom& operator=(const OscopeZoom&) = delete;
    // The crosshair and the band over the plot, above every other item on it: made once those
    // are.
    void makeLines(views::PlotCanvas* plot);

    // Zoom In puts the window into zoom mode (the history seeded with the window on show, the
    // crosshair following the pointer); the icon shows it.
    void ZoomIn(float shownEnd);
    void ShowZoomIcon(const QImage& icon);
    // One zoom back: the history entry now on show, or none when the window goes back to the
    // whole trace (the history then holds at most its first entry).
    std::optional<ZoomEntry> stepBack();
    // The history emptied: its first entry, now on show with `samples` samples, or none when
    // there was no history.
    std::optional<ZoomEntry> leaveHistory(int32_t samples);
    // The whole trace of `samples` samples on show, out of zoom mode, the icon hidden.
    void showWhole(int32_t samples);

    // The window on show is the whole trace of `samples` samples.
    void startWhole(int32_t samples);
    // The crosshair's readouts over the plot's right corner after a new layout.
    void placeReadouts(const Layout& l);

    // The mouse over the plot (image coordinates). A release that commits a band answers the
    // new zoom window, now on show and the newest entry of the history.
    void mouseDown(Qt::MouseButton button, QPointF pos, const ZoomView& v);
    void mouseMove(Qt::MouseButtons buttons, QPointF pos, const ZoomView& v);
    std::optional<ZoomEntry> mouseUp(Qt::MouseButton button, const Layout& l);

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
    void showCrossReadouts(float t, float y, bool blank, const ZoomView& v);
    void setBand(float right, float GraphH);
    void restoreZoom(const ZoomEntry& e);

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
