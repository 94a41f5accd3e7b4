// The main window's controls as a table: kind, id, caption and rectangle in
// dialog units, in the order that gives the Tab key its path.
#pragma once

#include <span>

#include "ui/dialog_units.h"

namespace cupolith {

enum class ControlKind { List, GroupBox, Label, Field, Spin, WrappingSpin, CheckBox, LeftTextCheckBox, Button };

struct TemplateControl {
    int id;  // -1 for a control that no code addresses
    ControlKind kind;
    const char* caption;
    DialogRect rect;
    const char* name;  // object name of a control without id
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

// "field1019", "spin1020", "list1000", "check1032", "button1"; the given
// name for a control without id.
const char* ObjectNamePrefix(ControlKind kind);

}  // namespace cupolith
