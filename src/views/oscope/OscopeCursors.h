#pragma once
// The O-scope's two measurement cursors: vertical lines across the plot, each with a grab
// handle above the plot that the user drags sideways. Where a line crosses the trace it shows
// a short tick and, top right in the plot, the time and the amplitude there; a third readout
// gives the differences and the slope between the two. The readings, texts and places come
// from OscopeTools; the plot, its axes and the trace are the O-scope window's.
#include <QObject>
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "views/oscope/OscopeTools.h"

class QColor;
class QLabel;
class QWidget;

namespace tq::oscope {

class frmTime;

class OscopeCursors : public QObject {
public:
    // The lines, ticks and readouts on the window's plot and the handles above it, all hidden.
    explicit OscopeCursors(frmTime& w);

    // Shown at a quarter and half of the plot (or hidden, as CursorOn says), put back at their
    // stored times, or read again where their lines stand.
    void Kursor();
    void ReloadKursor();
    void KursorUpdate();

    // Lines, ticks and readouts in the inverse of the plot's colour.
    void setColor(const QColor& inverse);
    // The lines across a plot of a new height.
    void fitHeight(int32_t GraphH);
    // A left button released over the window: a line dragged last reads the trace where it
    // was dropped. A screen text's drag ends the line's.
    void released();
    void textDragStarted() { LineDrag_ = false; }

    QWidget* picK(int i) const { return picK_[static_cast<size_t>(i)]; }
    QWidget* lblK(int i) const { return lblK_[static_cast<size_t>(i)]; }
    QWidget* lnKG(int i) const { return lnKG_[static_cast<size_t>(i)]; }
    QLabel* lblMarker1(int i) const { return lblMarker1_[static_cast<size_t>(i)]; }
    int32_t KursorX() const { return KursorX_; }
    int32_t KursorY() const { return KursorY_; }
    float storedTime(int i) const { return storedTime_[static_cast<size_t>(i)]; }

protected:
    // A press on a handle starts the drag of its line.
    bool eventFilter(QObject* obj, QEvent* ev) override;

private:
    std::optional<CursorReading> readAt(float t) const;
    void placeCursor(int i, int32_t column, int32_t row);
    void KursorValue();
    void showCursorReadouts(CursorPass pass, bool placementB);
    void lineDropped();

    frmTime& w_;
    std::array<QWidget*, 2> picK_{};
    std::array<QWidget*, 2> lblK_{};
    std::array<QWidget*, 2> lnKG_{};
    std::array<QLabel*, 3> lblMarker1_{};

    // The cursor handled last and its column and row; the stored time (lblYk), the time and
    // amplitude texts shown (KurTime, lblKAmp).
    int16_t KursorIndex_ = 0;
    int32_t KursorX_ = 0, KursorY_ = 0;
    std::array<float, 2> storedTime_{};
    std::array<std::string, 2> KurTime_{"0", "0"}, lblKAmp_{"0", "0"};
    bool LineDrag_ = false;
};

} // namespace tq::oscope
