#pragma once
// The rectangle with which a view window drags a control with the mouse: it reads a
// control's place (twips), converts it to screen pixels and back through the owning window's
// client origin, and puts it back on the control. A line control is given by its two end
// points and keeps its direction in `flags`; any other control by left, top, width, height.
#include <QPoint>
#include <cstdint>

namespace tq::views {

struct LineControl { double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0; };
struct BoxControl { double Left = 0, Top = 0, Width = 0, Height = 0; };

class CRect {
public:
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int16_t flags = 0;   // 1: the line runs right to left; 2: it runs bottom to top

    // Width and height; a result outside the 32-bit range throws std::overflow_error.
    int32_t Width() const;
    int32_t Height() const;
    void setWidth(int32_t w);
    void setHeight(int32_t h);

    void SetRectToCtrl(const LineControl& c);
    void SetRectToCtrl(const BoxControl& c);
    void SetCtrlToRect(LineControl& c);
    void SetCtrlToRect(BoxControl& c);

    // Twips of the control to screen pixels and back, through the client origin (screen
    // pixels) of the window that owns the control. Both axes use the horizontal factor.
    void TwipsToScreen(QPoint clientOrigin, double twipsPerPixel = 15.0);
    void ScreenToTwips(QPoint clientOrigin, double twipsPerPixel = 15.0);

    void NormalizeRect();
    // Right and bottom edges lie outside.
    bool PtInRect(float x, float y) const;
};

} // namespace tq::views
