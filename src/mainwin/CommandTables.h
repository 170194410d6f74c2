#pragma once
// The main window's menu tree and toolbar buttons as data: control names, captions, shortcuts,
// start-up states, tags, tooltips and button styles. MainWindow builds its menus and toolbar
// from these tables.
#include <span>

namespace tq {

enum class MenuKind {
    Top,        // a menu of the menu bar
    Popup,      // a popup menu owned by the main window, never on the menu bar
    Submenu,    // an entry that opens a submenu
    Item,       // a command entry
    Separator,  // a separator line (its caption is a row of underscores)
};

struct MenuEntry {
    const char* name;       // control name
    const char* parent;     // control name of the menu that holds it ("" for Top and Popup)
    MenuKind kind;
    const char* caption;
    const char* shortcut;   // "" for none
    bool enabledAtStart;
    bool toggle;            // shows a check mark while its function is on
    bool visible = true;
};

// Every menu entry, in menu-bar order (parents before their entries).
std::span<const MenuEntry> menuTable();

enum class ButtonStyle {
    Default,    // push button; its pressed look changes only when the program sets it
    Check,      // flips its own pressed state on a click before its command runs
    Separator,
    Blank,      // a default button without tag or icon
};

struct ToolButtonEntry {
    int index;              // 1 .. 105, position from the left
    const char* tag;        // the command name ("" for none)
    const char* tooltip;
    ButtonStyle style;
    const char* menuCommand; // the menu command the button repeats, "" when it has its own
};

constexpr int kToolbarButtons = 105;

// The 105 buttons, index 1 first.
std::span<const ToolButtonEntry> toolbarTable();

} // namespace tq
