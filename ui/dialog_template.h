// The main window's controls as a table: kind, id, caption and rectangle in
// dialog units, in the order that gives the Tab key its path.
#pragma once

#include <span>

#include "ui/dialog_units.h"

namespace cupolith {

enum class ControlKind { List, GroupBox, Label, Field, Spin, WrappingSpin, CheckBox, LeftTextCheckBox, Button };

// Whether Tab reaches a list, field, box or button in the template's order,
// or (Off) only F6 with the controls around it.
enum class TabPath { On, Off };

struct TemplateControl {
    int id;  // -1 for a control that no code addresses
    ControlKind kind;
    const char* caption;
    DialogRect rect;
    const char* name;  // object name of a control without id
    TabPath tabPath = TabPath::On;
};

inline constexpr int kDialogWidthUnits = 264;
inline constexpr int kDialogHeightUnits = 221;

// The live preview stands right of the template's controls, from the top
// margin of their group boxes down to the bottom margin; the window grows by
// the pane's width and the same margin again.
inline constexpr int kPreviewMarginUnits = 7;
inline constexpr DialogRect kPreviewPaneRect{kDialogWidthUnits, 6, 240, kDialogHeightUnits - 6 - kPreviewMarginUnits};
inline constexpr int kWindowWidthUnits = kPreviewPaneRect.x + kPreviewPaneRect.w + kPreviewMarginUnits;

std::span<const TemplateControl> MainDialogTemplate();

// Lists, fields, boxes and buttons take the focus with the Tab key in the
// template's order, unless marked Off; labels, group boxes and spin
// buttons do not (the arrow keys in its field step a spin button).
bool IsOnTabPath(const TemplateControl& entry);

// "field1019", "spin1020", "list1000", "check1032", "button1"; the given
// name for a control without id.
const char* ObjectNamePrefix(ControlKind kind);

}  // namespace cupolith
