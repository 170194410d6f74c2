// What every view window gets from ViewWindow: it is found by its kind while it lives, the
// tools open over its plot while its view is open, its plot's mouse reaches the view in
// pixels of the drawing area, and its screen texts are selected and dragged.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <vector>

#include "core/CommonSettings.h"
#include "views/common/LabelDrag.h"
#include "views/common/OverPlot.h"
#include "views/common/PlotCanvas.h"
#include "views/common/ViewHost.h"
#include "views/common/ViewWindow.h"

using namespace tq;
using tq::views::PlotCanvas;

namespace {

// A view with a bordered plot at (30, 20), 200 x 100 pixels, and one screen text on it.
class FakeView : public views::ViewWindow {
public:
    explicit FakeView(View kind) : ViewWindow(kind, QStringLiteral("Fake")) {
        plot_ = new PlotCanvas(this, 2);
        plot_->setOuterGeometry(30, 20, 200, 100);
        watchPlot();
        text = makeLabel(plot_);
        text->setText(QStringLiteral("text"));
        text->setGeometry(10, 10, 40, 14);
        text->show();
        watchScreenText(text);
        resize(400, 300);
    }
    PlotCanvas* plot() const override { return plot_; }
    using ViewWindow::PlotMouse;

    struct Seen {
        PlotMouse::Kind kind;
        Qt::MouseButton button;
        Qt::MouseButtons buttons;
        QPointF pos;
    };
    std::vector<Seen> seen;
    std::vector<int> pressed;   // the screen texts pressed, in order
    QLabel* text = nullptr;
    bool windowPressed = false;
    bool keep = false;          // the view keeps its plot's mouse events

protected:
    void Form_Load() override {}
    void Form_Activate() override {}
    void Form_Resize() override {}
    void Form_Unload() override {}
    bool plotMouseEvent(const PlotMouse& m) override {
        seen.push_back({m.kind, m.button, m.buttons, m.pos});
        return keep;
    }
    void screenTextPressed(int i, Qt::MouseButton button) override {
        pressed.push_back(i);
        ViewWindow::screenTextPressed(i, button);
    }
    void mousePressEvent(QMouseEvent* e) override {
        windowPressed = true;
        ViewWindow::mousePressEvent(e);
    }

private:
    PlotCanvas* plot_ = nullptr;
};

void send(QWidget* target, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent e(type, at, target->mapToGlobal(at), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &e);
}

class ViewWindowTest : public ::testing::Test {
protected:
    void SetUp() override { cs() = CommonSettings(); }
    void TearDown() override {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        cs() = CommonSettings();
    }
};

} // namespace

TEST_F(ViewWindowTest, FoundByItsKindAndItsPlotPlacesTheTools) {
    auto* v = new FakeView(View::Phase);
    v->move(100, 60);
    EXPECT_EQ(views::openView(View::Phase), v);
    EXPECT_EQ(views::openView(View::Spectrum), nullptr);
    // Closed (its flag down), the view has no plot to open over.
    EXPECT_FALSE(views::plotPlaceOf(View::Phase));
    cs().ws.PhOpen = kTrue;
    const std::optional<views::PlotPlace> p = views::plotPlaceOf(View::Phase);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->winLeft, v->x() * 15);
    EXPECT_EQ(p->winTop, v->y() * 15);
    EXPECT_EQ(p->plotLeft, 30);
    EXPECT_EQ(p->plotTop, 20);
    EXPECT_EQ(p->plotWidth, 200);
    // A waterfall is found by its kind, but no tool opens over its plot.
    auto* w = new FakeView(View::FreqWaterfall);
    cs().ws.BscanOpen = kTrue;
    EXPECT_EQ(views::openView(View::FreqWaterfall), w);
    EXPECT_FALSE(views::plotPlaceOf(View::FreqWaterfall));
    delete w;
    delete v;
    EXPECT_EQ(views::openView(View::Phase), nullptr);
    EXPECT_EQ(views::openView(View::FreqWaterfall), nullptr);
    EXPECT_FALSE(views::plotPlaceOf(View::Phase));
}

TEST_F(ViewWindowTest, ThePlotsMouseReachesTheViewInsideTheBorder) {
    FakeView v(View::Oscope);
    PlotCanvas* plot = v.plot();
    send(plot, QEvent::MouseButtonPress, {12, 7}, Qt::LeftButton, Qt::LeftButton);
    send(plot, QEvent::MouseMove, {52, 37}, Qt::NoButton, Qt::LeftButton | Qt::RightButton);
    send(plot, QEvent::MouseButtonRelease, {52, 37}, Qt::RightButton, Qt::LeftButton);
    ASSERT_EQ(v.seen.size(), 3u);
    EXPECT_EQ(v.seen[0].kind, FakeView::PlotMouse::Kind::Press);
    EXPECT_EQ(v.seen[0].button, Qt::LeftButton);
    EXPECT_EQ(v.seen[0].pos, QPointF(10, 5));   // the 2-pixel border left out
    EXPECT_EQ(v.seen[1].kind, FakeView::PlotMouse::Kind::Move);
    EXPECT_EQ(v.seen[1].buttons, Qt::LeftButton | Qt::RightButton);
    EXPECT_EQ(v.seen[1].pos, QPointF(50, 35));
    EXPECT_EQ(v.seen[2].kind, FakeView::PlotMouse::Kind::Release);
    EXPECT_EQ(v.seen[2].button, Qt::RightButton);
    // A press the view leaves goes on to the window; one it keeps stops at the plot.
    EXPECT_TRUE(v.windowPressed);
    v.windowPressed = false;
    v.keep = true;
    send(plot, QEvent::MouseButtonPress, {12, 7}, Qt::LeftButton, Qt::LeftButton);
    EXPECT_FALSE(v.windowPressed);
    EXPECT_EQ(v.seen.size(), 4u);
}

TEST_F(ViewWindowTest, AScreenTextIsSelectedByAnyButtonAndDraggedByTheLeft) {
    FakeView v(View::Oscope);
    v.show();
    send(v.text, QEvent::MouseButtonPress, {5, 5}, Qt::RightButton, Qt::RightButton);
    EXPECT_EQ(v.pressed, std::vector<int>{0});
    EXPECT_EQ(cs().ws.TextIndex, 0);
    EXPECT_FALSE(v.dragger()->dragging());
    cs().ws.TextIndex = 3;
    send(v.text, QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(v.pressed, (std::vector<int>{0, 0}));
    EXPECT_EQ(cs().ws.TextIndex, 0);
    ASSERT_TRUE(v.dragger()->dragging());
    // The window's own mouse carries the drag: a move of the left button, then its release.
    const QPoint before = v.text->pos();
    send(&v, QEvent::MouseMove, v.mapFromGlobal(v.text->mapToGlobal(QPoint(5, 5))) + QPoint(30, 20), Qt::NoButton,
         Qt::LeftButton);
    send(&v, QEvent::MouseButtonRelease, QPointF(200, 150), Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(v.dragger()->dragging());
    EXPECT_NE(v.text->pos(), before);
}
