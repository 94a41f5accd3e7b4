// The face format choice of the main window: a "Format" group under the
// template's controls, with one radio button per format. It is not part of
// the template, whose controls keep their places and tab order: the window
// grows to hold it, and its buttons stay off the Tab key's path, so that the
// template's chain (Shift+Tab from the first control reaches Save) is as it
// was. The keyboard reaches them by their mnemonics, Alt+U, Alt+M, Alt+O,
// Alt+G, and on the second row, the formats for printing, Alt+S and Alt+3.
#pragma once

#include "ui/dialog_units.h"

namespace cupolith {

// In dialog units, under the Load ... Cancel row, as wide as the controls.
inline constexpr DialogRect kFaceFormatGroupRect{7, 218, 250, 36};
inline constexpr int kWindowHeightUnits = kFaceFormatGroupRect.y + kFaceFormatGroupRect.h + 7;

// The buttons' object names and texts, in their order: Union (the default),
// mesh2, OBJ, glTF, then STL and 3MF.
inline constexpr const char* kFaceFormatButtonNames[] = {"radioUnion", "radioMesh2", "radioObj",
                                                         "radioGltf",  "radioStl",   "radio3mf"};
inline constexpr const char* kFaceFormatButtonTexts[] = {"&Union", "&mesh2", "&OBJ", "&glTF", "&STL", "&3MF"};

}  // namespace cupolith
