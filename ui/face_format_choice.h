// The face format choice of the main window: a "Format" group under the
// template's controls, with one radio button per format of the table of
// formats, labelled as the table says. It is not part of the template,
// whose controls keep their places and tab order: the window grows to hold
// it, and its buttons stay off the template's Tab path, so that its chain
// (Shift+Tab from the first control reaches Save) keeps the template's. The
// keyboard reaches them with F6, which moves on to the window's other
// controls, and by the mnemonics of their labels (Alt+U for Union); the
// formats for printing are on the second row.
#pragma once

#include <QString>

#include "formats/face_format.h"
#include "ui/dialog_units.h"

namespace cupolith {

// In dialog units, under the Load ... Cancel row, as wide as the controls.
inline constexpr DialogRect kFaceFormatGroupRect{7, 218, 250, 36};
inline constexpr int kWindowHeightUnits = kFaceFormatGroupRect.y + kFaceFormatGroupRect.h + 7;

// The object name of the format's button: "radio" and its label without
// the mnemonic, capitalised: "radioUnion", "radioMesh2", "radioObj",
// "radioGltf", "radioStl", "radio3mf".
QString FaceFormatButtonName(FaceFormat format);

// The place of the format's button inside the group, in dialog units from
// its corner: the formats for showing on the first row, those for printing
// on the second, each row in the table's order.
DialogRect FaceFormatButtonRect(FaceFormat format);

}  // namespace cupolith
