#pragma once
// The main window's menu tree and toolbar buttons as data: control names, captions, shortcuts,
// start-up states, tags, tooltips and button styles. MainWindow builds its menus and toolbar
// from these tables.
//
// The tables are written once, as lists below; the ids every command uses (Menu::mnuOpen,
// Button::Span) are generated from the same lists, so a menu entry or a button that does not
// exist cannot be named: the compiler refuses it.
#include <span>

namespace tq {

enum class MenuKind {
    Top,        // a menu of the menu bar
    Popup,      // a popup menu owned by the main window, never on the menu bar
    Submenu,    // an entry that opens a submenu
    Item,       // a command entry
    Separator,  // a separator line between groups of entries (no caption)
};

enum class ButtonStyle {
    Default,    // push button; never shows a pressed look
    Latched,    // push button that the program shows pressed while its function is on
    Check,      // flips its own pressed state on a click before its command runs
    Separator,
    Blank,      // a default button without tag or icon
};

// Every menu entry, in menu-bar order (parents before their entries):
// X(control name, parent, kind, caption, shortcut, enabled at start, toggle, visible)
// A toggle shows a check mark while its function is on. Tops and popups have no parent.
#define TQ_MENU_TABLE(X)                                                                  \
    /* File */                                                                            \
    X(mnuFile, kNoMenu, Top, "&File", "", true, false, true)                              \
    X(mnuOpen, Menu::mnuFile, Item, "Import", "Ctrl+I", true, false, true)                \
    X(mnuOimp, Menu::mnuFile, Item, "Open Tolmarquesta File", "Ctrl+O", true, false, true) \
    X(mnuExport, Menu::mnuFile, Item, "Export to ..", "Ctrl+E", false, false, true)       \
    X(mnuSw, Menu::mnuFile, Item, "Save window as ", "Ctrl+S", false, false, true)        \
    X(mnuPrint, Menu::mnuFile, Item, "Print", "Ctrl+P", false, false, true)               \
    X(mnuExit, Menu::mnuFile, Item, "Exit", "Ctrl+X", true, false, true)                  \
    /* Edit */                                                                            \
    X(mnuEdit, kNoMenu, Top, "&Edit", "", true, false, true)                              \
    X(mnuRR, Menu::mnuEdit, Submenu, "Reference", "", false, false, true)                 \
    X(mnuRef, Menu::mnuRR, Item, "Reference Spectrum", "Ctrl+R", false, true, true)       \
    X(mnuRefO, Menu::mnuRR, Item, "Reference O-scope", "", false, true, true)             \
    X(mnuRefPh, Menu::mnuRR, Item, "Reference Phase", "", false, true, true)              \
    X(mnuLevel, Menu::mnuEdit, Item, "Level", "", false, true, true)                      \
    X(mnuMarkers, Menu::mnuEdit, Item, "Markers", "Ctrl+M", false, true, true)            \
    X(mnuTT, Menu::mnuEdit, Submenu, "Text", "", false, false, true)                      \
    X(mnuTextEdit, Menu::mnuTT, Item, "Text Spectrum", "Ctrl+T", false, false, true)      \
    X(mnuTO, Menu::mnuTT, Item, "Text O-scope", "", false, false, true)                   \
    X(mnuTP, Menu::mnuTT, Item, "Text Phase", "", false, false, true)                     \
    X(mnuTW, Menu::mnuTT, Item, "Text Waterfall", "", false, false, true)                 \
    X(mnuSp4, Menu::mnuEdit, Separator, "", "", false, false, true)                       \
    X(mnuCur, Menu::mnuEdit, Item, "Cursor", "", false, true, true)                       \
    /* Tools */                                                                           \
    X(mnuSettings, kNoMenu, Top, "&Tools", "", true, false, true)                         \
    X(mnuOp, Menu::mnuSettings, Item, "Options", "F2", true, false, true)                 \
    X(mnuFInf, Menu::mnuSettings, Item, "File Info", "F3", false, false, true)            \
    X(mnuSep1, Menu::mnuSettings, Separator, "", "", false, false, true)                  \
    X(mnuGPR, Menu::mnuSettings, Item, "GPR Filter", "", false, false, true)              \
    X(mnuThd, Menu::mnuSettings, Item, "THD", "", false, true, true)                      \
    X(mnuThdN, Menu::mnuSettings, Item, "THD+N", "", false, true, true)                   \
    X(mnuSdr, Menu::mnuSettings, Item, "SFDR", "", false, true, true)                     \
    X(mnuSnd, Menu::mnuSettings, Item, "SINAD", "", false, true, true)                    \
    X(mnuSnr, Menu::mnuSettings, Item, "SNR", "", false, true, true)                      \
    X(mnuEnob, Menu::mnuSettings, Item, "ENOB", "", false, true, true)                    \
    X(mnuWhite, Menu::mnuSettings, Item, "Whitening", "", false, true, true)              \
    X(mnuBCF, Menu::mnuSettings, Item, "FFT filter", "Ctrl+B", false, true, true)         \
    X(mnuSp, Menu::mnuSettings, Separator, "", "", false, false, true)                    \
    X(mnuFlip, Menu::mnuSettings, Item, "Flip", "Ctrl+F", false, true, true)              \
    X(mnuGain, Menu::mnuSettings, Item, "Gain", "", false, false, true)                   \
    X(mnuMxA, Menu::mnuSettings, Item, "Max. Ampl.", "", false, true, true)               \
    X(mnuMa, Menu::mnuSettings, Item, "Min. Ampl.", "", false, true, true)                \
    X(mnuPP, Menu::mnuSettings, Item, "Peak to Peak", "", false, true, true)              \
    /* View */                                                                            \
    X(mnuView, kNoMenu, Top, "&View", "", true, false, true)                              \
    X(mnuFFT, Menu::mnuView, Item, "Spectrum", "F5", false, true, true)                   \
    X(mnuTime, Menu::mnuView, Item, "O-scope", "F6", false, true, true)                   \
    X(mnuPhase, Menu::mnuView, Item, "Phase", "F7", false, true, true)                    \
    X(mnuBscan, Menu::mnuView, Item, "Waterfall", "F8", false, true, true)                \
    X(mnuOlOp, Menu::mnuView, Item, "All open", "F9", false, true, true)                  \
    X(mnuSep, Menu::mnuView, Separator, "", "", false, false, true)                       \
    X(mnuLC, Menu::mnuView, Item, "Line Color", "", false, false, true)                   \
    X(mnuBC, Menu::mnuView, Item, "Background Color", "", false, false, true)             \
    X(mnuGC, Menu::mnuView, Item, "Grid Color", "", false, false, true)                   \
    X(mnuZoomIn, Menu::mnuView, Item, "Zoom In", "", false, true, true)                   \
    X(mnuZoomOut, Menu::mnuView, Item, "Zoom Out", "", false, true, true)                 \
    X(mnuNoZoom, Menu::mnuView, Item, "No Zoom", "", false, true, true)                   \
    X(mnuVertZoom, Menu::mnuView, Item, "Vertical Zoom", "", false, false, true)          \
    X(mnuCurve, Menu::mnuView, Submenu, "Curve", "", false, false, true)                  \
    X(mnuCurvLine, Menu::mnuCurve, Item, "Line", "", true, true, true)                    \
    X(mnuCurvBar, Menu::mnuCurve, Item, "Bar", "", true, true, true)                      \
    X(mnuXaxis, Menu::mnuView, Submenu, "X axis", "", false, false, true)                 \
    X(mnuxl, Menu::mnuXaxis, Item, "X lin", "", true, true, true)                         \
    X(mnuxlog, Menu::mnuXaxis, Item, "X log", "", true, true, true)                       \
    X(mnuYax, Menu::mnuView, Submenu, "Y axis", "", false, false, true)                   \
    X(mnuylin, Menu::mnuYax, Item, "Y lin", "", true, true, true)                         \
    X(mnuYlog, Menu::mnuYax, Item, "Y log", "", true, true, true)                         \
    X(mnuAutoscale, Menu::mnuView, Item, "Autoscale", "", false, false, true)             \
    X(mnuAutotune, Menu::mnuView, Item, "Autotune", "", false, true, true)                \
    X(mnuSpan, Menu::mnuView, Item, "Span", "Ctrl+N", false, true, true)                  \
    X(mnuPalettet, Menu::mnuView, Item, "Palette", "", false, false, true)                \
    /* Window */                                                                          \
    X(mnuWindow, kNoMenu, Top, "&Window", "", true, false, true)                          \
    X(mnuCasc, Menu::mnuWindow, Item, "Cascade", "", true, false, true)                   \
    X(mnuHor, Menu::mnuWindow, Item, "Horizontal", "", true, false, true)                 \
    X(mnuVert, Menu::mnuWindow, Item, "Vertical", "", true, false, true)                  \
    /* Help */                                                                            \
    X(mnuHelp, kNoMenu, Top, "&Help", "", true, false, true)                              \
    X(mnuTQH, Menu::mnuHelp, Item, "Tolmarquesta Help", "F1", true, false, true)          \
    X(mnuAbout, Menu::mnuHelp, Item, "About", "", true, false, true)                      \
    /* Popup menus shown by the Spectrum window and the marker list. */                   \
    X(mnuPup, kNoMenu, Popup, "MenP", "", true, false, true)                              \
    X(mnMM, Menu::mnuPup, Item, "Marker Mode", "", true, false, true)                     \
    X(mnuPopUp, Menu::mnuPup, Item, "Exit Marker Mode", "", true, false, true)            \
    X(mnuMyPopUp, kNoMenu, Popup, "MenuP", "", true, false, true)                         \
    X(mnuDM, Menu::mnuMyPopUp, Item, "Delete Marker", "", true, false, true)              \
    X(mnuEM, Menu::mnuMyPopUp, Item, "Edit Marker", "", true, false, false)               \
    X(mnuExM, Menu::mnuMyPopUp, Item, "Exit Markers", "", true, false, false)

// The 105 toolbar buttons, from the left (the first is button 1):
// X(id, tag, tooltip, style, the menu command it repeats or kNoMenu)
// The tag is the button's command name; a separator or blank button has none.
#define TQ_BUTTON_TABLE(X)                                                  \
    X(Import, "Import", "Import File", Default, Menu::mnuOpen)              \
    X(Open, "Open", "Open Tolmarquesta File", Default, Menu::mnuOimp)       \
    X(Options, "Options", "Options", Default, kNoMenu)                      \
    X(Info, "Info", "File Info", Default, Menu::mnuFInf)                    \
    X(SaveAs, "Save as", "Save as ..", Default, kNoMenu)                    \
    X(Export, "Export", "Export ", Default, Menu::mnuExport)                \
    X(Print, "Print", "Print", Default, kNoMenu)                            \
    X(Sep8, "", "", Separator, kNoMenu)                                     \
    X(First, "First", "Skip to Start", Default, kNoMenu)                    \
    X(Rew, "Rew", "Rew", Default, kNoMenu)                                  \
    X(Pause, "Pause", "Pause", Default, kNoMenu)                            \
    X(Fwd, "Fwd", "Fwd", Default, kNoMenu)                                  \
    X(End, "End", "Skip to End", Default, kNoMenu)                          \
    X(Sep14, "", "", Separator, kNoMenu)                                    \
    X(Spectrum, "Spectrum", "Spectrum", Default, Menu::mnuFFT)              \
    X(Oscope, "O-scope", "O-scope", Default, Menu::mnuTime)                 \
    X(Phase, "Phase", "Phase", Default, Menu::mnuPhase)                     \
    X(Waterfall, "Waterfall", "Waterfall", Default, Menu::mnuBscan)         \
    X(AllOpen, "All open", "All open", Default, kNoMenu)                    \
    X(Sep20, "", "", Separator, kNoMenu)                                    \
    X(FFT_LineColor, "FFT_LineColor", "Line Color", Default, kNoMenu)       \
    X(FFT_BackColor, "FFT_BackColor", "Background Color", Default, kNoMenu) \
    X(FFT_GridColor, "FFT_GridColor", "Grid Color", Default, kNoMenu)       \
    X(FFT_ShowGrid, "FFT_ShowGrid", "Show Grid", Check, kNoMenu)            \
    X(FFT_AsLine, "FFT_AsLine", "Line", Default, Menu::mnuCurvLine)         \
    X(FFT_AsBar, "FFT_AsBar", "Bar", Default, Menu::mnuCurvBar)             \
    X(FFT_x_lin, "FFT_x_lin", "x lin", Default, Menu::mnuxl)                \
    X(FFT_x_log, "FFT_x_log", "x log", Default, Menu::mnuxlog)              \
    X(FFT_y_lin, "FFT_y_lin", "y lin", Default, Menu::mnuylin)              \
    X(FFT_y_log, "FFT_y_log", "y log", Default, Menu::mnuYlog)              \
    X(Autoscale, "Autoscale", "Autoscale", Default, Menu::mnuAutoscale)     \
    X(Autotune, "Autotune", "Autotune", Check, kNoMenu)                     \
    X(Span, "Span", "Span", Check, kNoMenu)                                 \
    X(Sep34, "", "", Separator, kNoMenu)                                    \
    X(Sep35, "", "", Separator, kNoMenu)                                    \
    X(Blank36, "", "", Blank, kNoMenu)                                      \
    X(Blank37, "", "", Blank, kNoMenu)                                      \
    X(Sep38, "", "", Separator, kNoMenu)                                    \
    X(GPRFilter, "GPR Filter", "GPR Filter", Default, Menu::mnuGPR)         \
    X(Blank40, "", "", Blank, kNoMenu)                                      \
    X(THD, "THD", "THD", Latched, Menu::mnuThd)                             \
    X(THD_N, "THD+N", "THD+N", Latched, Menu::mnuThdN)                      \
    X(SFDR, "SFDR", "SFDR", Latched, Menu::mnuSdr)                          \
    X(SINAD, "SINAD", "SINAD", Latched, Menu::mnuSnd)                       \
    X(SNR, "SNR", "SNR", Latched, Menu::mnuSnr)                             \
    X(ENOB, "ENOB", "ENOB", Latched, Menu::mnuEnob)                         \
    X(Whitening, "Whitening", "Whitening", Latched, Menu::mnuWhite)         \
    X(FFTFilter, "FFT Filter", "FFT Filter", Latched, Menu::mnuBCF)         \
    X(Blank49, "", "", Blank, kNoMenu)                                      \
    X(Blank50, "", "", Blank, kNoMenu)                                      \
    X(Blank51, "", "", Blank, kNoMenu)                                      \
    X(Sep52, "", "", Separator, kNoMenu)                                    \
    X(Reference, "Reference", "Reference", Default, kNoMenu)                \
    X(Level, "Level", "Level", Check, kNoMenu)                              \
    X(Markers, "Markers", "Markers", Check, kNoMenu)                        \
    X(Text, "Text", "Text", Default, Menu::mnuTextEdit)                     \
    X(Blank57, "", "", Blank, kNoMenu)                                      \
    X(Blank58, "", "", Blank, kNoMenu)                                      \
    X(Blank59, "", "", Blank, kNoMenu)                                      \
    X(Sep60, "", "", Separator, kNoMenu)                                    \
    X(LC_O, "LC_O", "Line color", Default, kNoMenu)                         \
    X(BC_O, "BC_O", "Background color", Default, kNoMenu)                   \
    X(GC_O, "GC_O", "Grid color", Default, kNoMenu)                         \
    X(SG_O, "SG_O", "Show grid", Check, kNoMenu)                            \
    X(ZoomIn, "ZoomIn", "Zoom In", Default, Menu::mnuZoomIn)                \
    X(ZoomOut, "ZoomOut", "Zoom Out", Default, Menu::mnuZoomOut)            \
    X(NoZoom, "NoZoom", "No Zoom", Default, kNoMenu)                        \
    X(VertZoom, "VertZoom", "Vertical Zoom", Default, Menu::mnuVertZoom)    \
    X(Sep69, "", "", Separator, kNoMenu)                                    \
    X(Blank70, "", "", Blank, kNoMenu)                                      \
    X(Blank71, "", "", Blank, kNoMenu)                                      \
    X(Flip, "Flip", "Flip", Check, kNoMenu)                                 \
    X(Gain, "Gain", "Gain", Default, Menu::mnuGain)                         \
    X(MaxA, "MaxA", "Max ampl", Check, kNoMenu)                             \
    X(MinA, "MinA", "Min ampl", Check, kNoMenu)                             \
    X(PtP, "PtP", "Peak to Peak", Check, kNoMenu)                           \
    X(Blank77, "", "", Blank, kNoMenu)                                      \
    X(Blank78, "", "", Blank, kNoMenu)                                      \
    X(Blank79, "", "", Blank, kNoMenu)                                      \
    X(Blank80, "", "", Blank, kNoMenu)                                      \
    X(Blank81, "", "", Blank, kNoMenu)                                      \
    X(Sep82, "", "", Separator, kNoMenu)                                    \
    X(Cursor, "Cursor", "Cursor", Latched, Menu::mnuCur)                    \
    X(Reference_O, "Reference_O", "Reference", Default, kNoMenu)            \
    X(Text_O, "Text_O", "Text", Default, Menu::mnuTO)                       \
    X(Sep86, "", "", Separator, kNoMenu)                                    \
    X(Blank87, "", "", Blank, kNoMenu)                                      \
    X(Blank88, "", "", Blank, kNoMenu)                                      \
    X(Blank89, "", "", Blank, kNoMenu)                                      \
    X(Blank90, "", "", Blank, kNoMenu)                                      \
    X(Blank91, "", "", Blank, kNoMenu)                                      \
    X(LC_P, "LC_P", "Line Color", Default, kNoMenu)                         \
    X(BC_P, "BC_P", "Background Color ", Default, kNoMenu)                  \
    X(GC_P, "GC_P", "Grid Color", Default, kNoMenu)                         \
    X(SG_P, "SG_P", "Show Grid", Check, kNoMenu)                            \
    X(Sep96, "", "", Separator, kNoMenu)                                    \
    X(Ref_P, "Ref_P", "Reference", Default, kNoMenu)                        \
    X(T_P, "T_P", "Text", Default, Menu::mnuTP)                             \
    X(Blank99, "", "", Blank, kNoMenu)                                      \
    X(Blank100, "", "", Blank, kNoMenu)                                     \
    X(Blank101, "", "", Blank, kNoMenu)                                     \
    X(Blank102, "", "", Blank, kNoMenu)                                     \
    X(Blank103, "", "", Blank, kNoMenu)                                     \
    X(Palette, "Palette", "Palette", Default, Menu::mnuPalettet)            \
    X(T_W, "T_W", "Text", Default, kNoMenu)

// A menu entry by its control name.
enum class Menu : int {
#define TQ_MENU_ID(name, ...) name,
    TQ_MENU_TABLE(TQ_MENU_ID)
#undef TQ_MENU_ID
};
inline constexpr Menu kNoMenu = static_cast<Menu>(-1);

// A toolbar button; its value is its position from the left, 1 .. 105.
enum class Button : int {
    None = 0,
#define TQ_BUTTON_ID(id, ...) id,
    TQ_BUTTON_TABLE(TQ_BUTTON_ID)
#undef TQ_BUTTON_ID
};

constexpr int kToolbarButtons = 105;
static_assert(static_cast<int>(Button::T_W) == kToolbarButtons, "the toolbar has 105 buttons");
static_assert(static_cast<int>(Button::Span) == 33 && static_cast<int>(Button::Level) == 54 &&
                  static_cast<int>(Button::Flip) == 72 && static_cast<int>(Button::Palette) == 104,
              "buttons keep their positions");

// The commands of the main window that stand behind a dialog another module shows.
enum class Dialog : int {
    dlgSettings,   // the Options dialog (Tools > Options and button Options run it)
    dlgPrinter,    // the print dialog (File > Print and button Print run it)
};

// What a command is registered under: a menu entry, a toolbar button's tag or a dialog.
class CommandId {
public:
    enum class Kind { Menu, Button, Dialog };
    constexpr CommandId(Menu m) : kind_(Kind::Menu), value_(static_cast<int>(m)) {}
    constexpr CommandId(Button b) : kind_(Kind::Button), value_(static_cast<int>(b)) {}
    constexpr CommandId(Dialog d) : kind_(Kind::Dialog), value_(static_cast<int>(d)) {}
    constexpr Kind kind() const { return kind_; }
    constexpr int value() const { return value_; }
    constexpr auto operator<=>(const CommandId&) const = default;

private:
    Kind kind_;
    int value_;
};

struct MenuEntry {
    Menu id;
    const char* name;       // control name
    Menu parent;            // kNoMenu for Top and Popup
    MenuKind kind;
    const char* caption;
    const char* shortcut;   // "" for none
    bool enabledAtStart;
    bool toggle;            // shows a check mark while its function is on
    bool visible;
};

// Every menu entry, in menu-bar order (parents before their entries).
std::span<const MenuEntry> menuTable();
const MenuEntry& menuEntry(Menu m);

struct ToolButtonEntry {
    Button id;
    int index;              // 1 .. 105, position from the left
    const char* tag;        // the command name ("" for none)
    const char* tooltip;
    ButtonStyle style;
    Menu menuCommand;       // the menu command the button repeats, kNoMenu when it has its own
};

// The 105 buttons, index 1 first.
std::span<const ToolButtonEntry> toolbarTable();
const ToolButtonEntry& buttonEntry(Button b);   // b must be a button (not Button::None)

// The name a command is known by: the menu entry's control name, the button's tag or the
// dialog's name ("mnuOpen", "Span", "dlgSettings").
const char* commandName(CommandId id);

} // namespace tq
