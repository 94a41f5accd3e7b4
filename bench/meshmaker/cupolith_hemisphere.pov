// The same dome from Cupolith's include file: cupolith-cli --name Hemi
// --smooth --no-wire --meridian 80 --parallel 160 (5 sides: 400 x 160 cells).
#version 3.7;
#include "Hemi.INC"

object { Hemi_Face }

camera { location <0, 1.5, -3.5> look_at <0, 0.4, 0> }
light_source { <5, 10, -10> color rgb 1 }
