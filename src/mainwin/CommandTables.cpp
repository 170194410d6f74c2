/*
 * Expands the menu and toolbar macro lists into constant tables and looks entries up by id. A
 * menu's row is its enum value. A button's row is its value minus one, because Button starts at
 * None = 0. Static asserts check the row order and the button count at compile time, so the
 * lookups index the tables directly.
 */
#include "mainwin/CommandTables.h"

#include <array>

namespace tq {

namespace {

constexpr MenuEntry kMenus[] = {
#define TQ_MENU_ROW(name, parent, kind, caption, shortcut, enabled, toggle, visible) \
    {Menu::name, #name, parent, MenuKind::kind, caption, shortcut, enabled, toggle, visible},
    TQ_MENU_TABLE(TQ_MENU_ROW)
#undef TQ_MENU_ROW
};

constexpr ToolButtonEntry kButtonRows[] = {
#define TQ_BUTTON_ROW(id, tag, tooltip, style, menu) {Button::id, static_cast<int>(Button::id), tag, tooltip, ButtonStyle::style, menu},
    TQ_BUTTON_TABLE(TQ_BUTTON_ROW)
#undef TQ_BUTTON_ROW
};
// Adding or removing a button row without changing kToolbarButtons stops the build.
static_assert(std::size(kButtonRows) == kToolbarButtons);

constexpr bool menusInOrder() {
    for (size_t i = 0; i < std::size(kMenus); ++i)
        if (static_cast<size_t>(kMenus[i].id) != i) return false;
    return true;
}
static_assert(menusInOrder(), "a menu id is its row");

} // namespace

std::span<const MenuEntry> menuTable() { return kMenus; }
const MenuEntry& menuEntry(Menu m) { return kMenus[static_cast<size_t>(m)]; }

std::span<const ToolButtonEntry> toolbarTable() { return kButtonRows; }
// Button::Import, value 1, reads row 0.
const ToolButtonEntry& buttonEntry(Button b) { return kButtonRows[static_cast<size_t>(b) - 1]; }

const char* commandName(CommandId id) {
    switch (id.kind()) {
    case CommandId::Kind::Menu: return menuEntry(static_cast<Menu>(id.value())).name;
    case CommandId::Kind::Button: return buttonEntry(static_cast<Button>(id.value())).tag;
    case CommandId::Kind::Dialog:
        // Any dialog other than dlgSettings is named dlgPrinter.
        return static_cast<Dialog>(id.value()) == Dialog::dlgSettings ? "dlgSettings" : "dlgPrinter";
    }
    return "";
}

} // namespace tq
