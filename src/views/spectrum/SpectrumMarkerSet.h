#pragma once
// The Spectrum window's markers: a cross and a number per marker over the plot, a selection
// circle for each, and the pending cross that follows the curve while a marker is being
// placed. The markers ride onto every new curve; they are placed, selected and deleted here.
// The marker table lives with the marker list (dlgMarkers).
#include <QRgb>
#include <array>
#include <cstdint>
#include <optional>

#include "views/spectrum/SpectrumMarkers.h"

class QLabel;

namespace tq::views {
class OverlayShapes;
}

namespace tq::spectrum {

class frmFFT_A;

class SpectrumMarkerSet {
public:
    // The crosses' lines and the circles are the next shapes of `overlay` in the marker
    // colour (the inverse of the plot's back colour); the numbers lie on the plot.
    SpectrumMarkerSet(frmFFT_A& w, views::OverlayShapes* overlay);

    // Every marker moves onto the curve just drawn and the list follows (nothing moves while
    // MarkersFixed).
    void NyttPosY();
    // The plot popup's "Marker Mode" and "Exit Marker Mode", the list popup's "Delete Marker".
    void MarkerModeOn();
    void ExitMarkerMode();
    void DeleteMarker();
    // Placing mode ends; the markers placed stay.
    void LeavePlacing();
    // Every cross, number and selection circle hidden (the markers removed).
    void ClearMarkers();
    // Only the selection circle of the marker SelMarker is shown.
    void ShowSelMarker();
    // Every selection circle hidden.
    void hideSelection();
    // Puts the pending cross on the curve at the mouse's column. A column off the plot or
    // without the curve, or the curve on the top row, changes nothing (false).
    bool SnapMarker();
    // A left click in placing mode: the pending cross becomes the next marker when it sits on
    // the curve. False when the click met the 20-marker cap (placing mode ends, no readout).
    bool placeMarker();
    // The scroll bar back on unless there is nothing to scroll.
    void enableScroll();
    // The crosses, numbers and circles in colour `c`.
    void setColor(QRgb c);

    // The row and the level of the point the pending cross snapped to last.
    float snapY() const { return SnapY_; }
    int64_t snapLevel() const { return SnapLevel_; }

    int lnCL(int i) const { return lnCL_[static_cast<size_t>(i)]; }
    int lnCR(int i) const { return lnCR_[static_cast<size_t>(i)]; }
    int SelM(int i) const { return SelM_[static_cast<size_t>(i)]; }
    QLabel* lblMC(int i) const { return lblMC_[static_cast<size_t>(i)]; }

private:
    // Where a marker at column x (frequency hz on the linear axis) stands on the curve shown,
    // and the level it reads there; nothing when the curve has no point for it.
    struct MarkerSpot {
        int32_t y = 0;
        int64_t level = 0;   // whole percent, dBFS or dBc
    };
    std::optional<MarkerSpot> markerSpot(int32_t x, double hz) const;
    void drawCross(int i, int32_t x, int32_t y);
    void hideCross(int i);
    void redrawMarkersFromList();

    frmFFT_A& w_;
    views::OverlayShapes* overlay_;
    std::array<int, kMaxMarkers + 1> lnCL_{}, lnCR_{}, SelM_{};
    std::array<QLabel*, kMaxMarkers + 2> lblMC_{};
    bool snapped_ = false;            // a snap found the curve (never cleared)
    float SnapY_ = 0;
    int32_t SnapYInt_ = 0;
    int64_t SnapLevel_ = 0;           // the level the pending marker reads
};

} // namespace tq::spectrum
