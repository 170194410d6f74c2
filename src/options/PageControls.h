#pragma once
// What the pages of the Options dialog share: the dialog's state that every page may set,
// the pick lists and the colour buttons, and the small steps of filling them.
#include <QComboBox>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

#include "core/CommonSettings.h"
#include "views/common/ToolDialog.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QWidget;

namespace tq::options {

// A list that a screen reader names by its caption (its accessible name), not by the value it
// shows, and whose value is the text it shows: a pick list (views::PickList) that, with
// `typing`, also takes typed text and names its edit field by the caption too. The Options'
// lists that take a typed value and the Print dialog's lists are made of it.
class NamedList : public views::PickList {
public:
    NamedList(QWidget* parent, bool typing);
    // The caption: the accessible name of the list and of its edit field.
    void setCaption(const QString& caption);

protected:
    // Typing: every key is the list's own, typed text too.
    void keyPressEvent(QKeyEvent* e) override;

private:
    bool typing_;
};

// The dialog's state while it is open, shared by its pages.
struct DialogState {
    // The copy of the settings that the pages edit: every pick goes into it, none into the
    // settings in force. Apply commits it (the settings in force take it, the pages' apply steps
    // take the typed values and make the open views follow, and the copy goes on from what is
    // then in force); Cancel drops it. The dialog takes it when it opens.
    Settings draft;
    // The General page's picks for the data set on show, which the data set keeps until Apply:
    // the FFT length it is cut into (without a data set, the length chosen for the reads to
    // come), and the down-sampling method a re-import reads with.
    int32_t length = 0;
    DownSampling dsMode = DownSampling::Mean;
    // The open views must be reloaded: set by the pages' apply and revert steps and by the
    // waterfall-kind step; Apply and Cancel act on it. Never cleared while the dialog is open.
    bool NeedReload = false;
    // The settings step the pages ask for, taken once at the end of Apply and of Cancel: the
    // trace on show computed anew, and each view in `SettingsFor` (ViewBit) taking its settings.
    // `NewAmp`: the O-scope counts its amplitude scale anew from the settings (as last asked);
    // `RestartWaterfall`: the open waterfall starts again before it takes its palette.
    bool SettingsStep = false;
    uint8_t SettingsFor = 0;
    bool NewAmp = false;
    bool RestartWaterfall = false;
    // The window that owns the dialog: the colour picker opens over it.
    QWidget* owner = nullptr;
};

inline const char* const kOptionsTitle = "Tolmarquesta\u00ae";   // the title of the dialog's messages

inline QString qs(const std::string& s) { return QString::fromStdString(s); }
inline std::string str(const QString& s) { return s.toStdString(); }

// A data set is loaded (TempFile not empty).
bool loaded();
void call(const std::function<void()>& f);
// A refusal of a typed value: critical icon, the dialog's title.
void refuse(const std::string& text);

QLabel* caption(const QString& text, QWidget* parent, int x, int y, int w = 120);

// A pick list: the items can only be picked, never typed; with `typing` a list that also takes
// a typed value (Enter then presses Apply with the value as typed). Its caption is its
// accessible name, and the caption label of that text already made beside it in `parent`
// becomes its label (its buddy), by which a screen reader names it.
QComboBox* pickList(const char* name, const QString& captionText, QWidget* parent, int x, int y, int w,
                    bool typing = false);
void setItems(QComboBox* c, const QStringList& items);
// Shows a text in a list: its item when it has one, else the text itself (an editable list
// takes it as typed; a pick list shows it as its current text).
void showText(QComboBox* c, const QString& text);
// A pick list that showed a value of none of its items shows items only again.
void pickOnly(QComboBox* c);
QStringList numbers(std::initializer_list<int> v);
// 2^from .. 2^to.
QStringList powersOfTwo(int from, int to);

int16_t gridFlag(const QCheckBox* c);

// The colour buttons: 0 .. 2 Spectrum, 3 .. 5 O-scope, 6 .. 8 Phase (line, background,
// grid). A click opens the colour picker over the dialog's owner; a colour chosen is the
// button's setting in the dialog's copy at once. ButtonColour: the button's colour in s.
std::string& ButtonColour(Settings& s, int index);
QPushButton* ColourButton(QWidget* parent, int index, DialogState& state);
void PaintColourButton(QPushButton* b, int index, const std::string& colour);

} // namespace tq::options
