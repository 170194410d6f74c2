#pragma once
// A plot box that keeps its drawing: a persistent RGB32 image shown inside a 2-pixel sunken
// border (or no border). Setting the back colour fills the image, which is how drawing code
// clears a plot; lines go through the pixel-exact raster rules. Labels, ticks and cursor
// lines are separate child widgets or paint layers, never pixels of this image.
#include <QImage>
#include <QWidget>
#include <vector>

#include "views/common/Raster.h"

namespace tq::views {

class PlotCanvas : public QWidget {
    Q_OBJECT
public:
    explicit PlotCanvas(QWidget* parent = nullptr, int border = 2);

    // Outer geometry in the parent's pixels; the image takes the inner size. What was drawn
    // stays where it still fits; new area takes the back colour.
    void setOuterGeometry(int left, int top, int width, int height);
    int border() const { return border_; }
    int innerWidth() const { return image_.width(); }
    int innerHeight() const { return image_.height(); }

    // Write access to the image: what is drawn through it is kept like any drawing.
    QImage& image() {
        blank_ = false;
        return image_;
    }
    const QImage& image() const { return image_; }

    // Fills the image with the colour and keeps it as back colour.
    void setBackColor(QRgb color);
    QRgb backColor() const { return back_; }
    // How often the image has been cleared (setBackColor); for tests.
    int clearCount() const { return clears_; }

    void drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, QRgb color);
    void drawPolyline(const std::vector<IPoint>& pts, QRgb color);
    QRgb pixel(int x, int y) const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int border_;
    QRgb back_ = 0xFFFFFFFFu;
    QImage image_;
    int clears_ = 0;
    bool blank_ = true;   // the image holds nothing but the back colour
};

// Colours as the settings hold them: the decimal text of red + 256·green + 65536·blue.
QRgb rgbOfColorValue(int64_t value);
// The setting's text read as a colour (its leading number); black when it is no number.
QRgb rgbOfColorText(const std::string& text);

} // namespace tq::views
