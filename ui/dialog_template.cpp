/*
 * Lays out the main window as one constant table, which the rest of the window code reads through
 * a span, and tells for an entry whether Tab stops there and what its object name begins with. The
 * order of the rows carries meaning twice: it is the path of the Tab key, and a spin button
 * belongs to the nearest text field above it, so a row moved past another field changes its owner.
 * Ids tie the rows to the table in ui/field_controls.cpp; a row with id -1 is known by its own
 * object name instead.
 */
#include "ui/dialog_template.h"

namespace cupolith {

namespace {

using K = ControlKind;

// The four boxes that stand right of their text keep their captions padded
// with blanks, as the window has always had them.
constexpr TemplateControl kMainDialog[] = {
    {1000, K::List, "", {9, 18, 105, 54}, nullptr},
    {-1, K::GroupBox, "Base", {7, 6, 110, 58}, "groupBase"},
    {-1, K::Label, "Sides", {12, 34, 18, 8}, "labelSides"},
    {1001, K::Field, "", {69, 33, 44, 12}, nullptr},
    {1002, K::WrappingSpin, "", {113, 33, 11, 13}, nullptr},
    {-1, K::Label, "Parameter", {12, 50, 33, 8}, "labelParameter"},
    {1003, K::Field, "", {69, 48, 44, 12}, nullptr},
    {-1, K::GroupBox, "Slope", {7, 65, 110, 44}, "groupSlope"},
    {1005, K::List, "", {9, 76, 105, 54}, nullptr},
    {-1, K::Label, "Twist", {12, 94, 18, 8}, "labelTwist"},
    {1006, K::Field, "", {69, 92, 44, 12}, nullptr},
    {-1, K::GroupBox, "Window", {7, 110, 110, 71}, "groupWindow"},
    {1008, K::List, "", {9, 121, 105, 61}, nullptr},
    {-1, K::Label, "Height", {12, 141, 22, 8}, "labelHeight"},
    {-1, K::Label, "Per Side", {12, 154, 28, 8}, "labelPerSide"},
    {1009, K::LeftTextCheckBox, "Inverse             ", {12, 167, 65, 10}, nullptr},
    {1010, K::Field, "", {69, 137, 44, 12}, nullptr},
    {1012, K::Field, "", {69, 152, 44, 12}, nullptr},
    {-1, K::GroupBox, "", {131, 119, 122, 62}, "groupFace"},
    {-1, K::Label, "Meridian", {137, 136, 28, 8}, "labelMeridian"},
    {-1, K::Label, "Parallel", {138, 154, 24, 8}, "labelParallel"},
    {1014, K::LeftTextCheckBox, "Smooth                   ", {136, 168, 78, 10}, nullptr},
    {1015, K::Field, "", {205, 133, 44, 12}, nullptr},
    {1016, K::Spin, "", {243, 133, 10, 14}, nullptr},
    {1017, K::Field, "", {205, 150, 44, 12}, nullptr},
    {1018, K::Spin, "", {244, 150, 10, 14}, nullptr},
    {-1, K::GroupBox, "", {131, 6, 122, 110}, "groupWire"},
    {-1, K::Label, "Main Meridian", {135, 19, 45, 8}, "labelMainMeridian"},
    {1019, K::Field, "", {205, 17, 44, 12}, nullptr},
    {1020, K::Spin, "", {243, 17, 11, 14}, nullptr},
    {-1, K::Label, "Secondary Meridian", {135, 34, 64, 8}, "labelSecondaryMeridian"},
    {-1, K::Label, "Main Parallel", {135, 49, 41, 8}, "labelMainParallel"},
    {-1, K::Label, "Secondary Parallel", {135, 65, 60, 8}, "labelSecondaryParallel"},
    {1021, K::Field, "", {205, 32, 44, 12}, nullptr},
    {1022, K::Spin, "", {241, 31, 11, 14}, nullptr},
    {1023, K::Field, "", {205, 47, 44, 12}, nullptr},
    {1024, K::Spin, "", {244, 44, 11, 14}, nullptr},
    {1025, K::Field, "", {205, 62, 44, 12}, nullptr},
    {1026, K::Spin, "", {244, 59, 11, 14}, nullptr},
    {-1, K::GroupBox, "Diagonals", {131, 78, 122, 39}, "groupDiagonals"},
    {1027, K::LeftTextCheckBox, "Main                        ", {135, 87, 79, 10}, nullptr},
    {1028, K::LeftTextCheckBox, "Secondary               ", {135, 102, 80, 10}, nullptr},
    {-1, K::Label, "Name", {7, 185, 20, 8}, "labelName"},
    {1, K::Button, "Generate", {133, 203, 48, 11}, nullptr},
    {2, K::Button, "Cancel", {209, 203, 48, 11}, nullptr},
    {1031, K::Field, "", {30, 183, 87, 14}, nullptr},
    {1032, K::CheckBox, "Face", {137, 118, 32, 10}, nullptr},
    {1033, K::CheckBox, "Wire", {135, 6, 31, 10}, nullptr},
    {1034, K::Button, "Load", {7, 203, 48, 11}, nullptr},
    {1035, K::Button, "Save", {70, 203, 48, 11}, nullptr},
    // The print formats' wall and foot, on the second row of the Format
    // group (which ui/face_format_choice.cpp puts around them), off the Tab
    // path.
    {-1, K::Label, "&Thickness", {132, 244, 36, 8}, "labelThickness"},
    {1036, K::Field, "", {170, 242, 44, 12}, nullptr, TabPath::Off},
    {1037, K::CheckBox, "Foot", {220, 243, 32, 10}, nullptr, TabPath::Off},
};

}  // namespace

// The table has static storage, so the span and pointers to its entries stay good for the whole
// run. The entries lie in one array, which the search for a field's spin button needs: it works
// out a row's index from its address.
std::span<const TemplateControl> MainDialogTemplate() { return kMainDialog; }

bool IsOnTabPath(const TemplateControl& entry) {
    // The kind decides before the mark does. Spin 1016 has the default mark On and is still off
    // the path; field 1015 is on it, and field 1036 is not, because its row says Off. A new kind
    // would land in the default branch and be a Tab stop unless its rows are marked Off.
    switch (entry.kind) {
        case K::GroupBox:
        case K::Label:
        case K::Spin:
        case K::WrappingSpin: return false;
        default: return entry.tabPath == TabPath::On;
    }
}

// Kinds that differ only in looks or stepping share a prefix, so box 1009 with its text on the
// left is "check1009", just as 1032 is "check1032".
const char* ObjectNamePrefix(ControlKind kind) {
    switch (kind) {
        case K::List: return "list";
        case K::Field: return "field";
        case K::Spin:
        case K::WrappingSpin: return "spin";
        case K::CheckBox:
        case K::LeftTextCheckBox: return "check";
        case K::Button: return "button";
        case K::GroupBox: return "group";
        case K::Label: return "label";
    }
    // Reached only by a value outside the enumeration. The switch has no default branch, so that a
    // compiler can warn when a new kind is left out.
    return "control";
}

}  // namespace cupolith
