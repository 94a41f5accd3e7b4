// The scene of docs/dome.png. Onion.INC comes from:
//   cupolith-cli --name Onion --base Fleche --parameter 0.1 --sides 12 \
//     --slope Iranienne-Droite --window Chapeau --height 0.1 --smooth \
//     --main-meridian 2 --secondary-meridian 5 --main-parallel 8 --secondary-parallel 5
// and the picture from: povray +Idome.pov +Odome.png +W800 +H600 +A0.05 +R3 -D
#version 3.7;
global_settings { assumed_gamma 1.0 }
// Declared before the #include, these replace the file's defaults.
#declare FaceMaterial = material { texture {
    pigment { color rgb <0.80, 0.58, 0.22> }
    finish { ambient 0.05 diffuse 0.65 specular 0.7 roughness 0.015 reflection 0.15 metallic } } }
#declare Rib = material { texture { pigment { color rgb <0.45, 0.10, 0.06> } finish { specular 0.4 } } }
#declare MainMeridianRadius = 0.009;
#declare MainParallelRadius = 0.009;
#declare SecondaryMeridianRadius = 0.0;
#declare SecondaryParallelRadius = 0.0;
#declare SphereMPRadius = 0.016;
#declare SphereMpRadius = 0.0;
#declare SpheremPRadius = 0.0;
#declare SpherempRadius = 0.0;
#declare MainMeridianMaterial = Rib;
#declare MainParallelMaterial = Rib;
#declare SphereMPMaterial = Rib;
#include "Onion.INC"
camera { location <0, 1.7, -3.6> look_at <0, 1.0, 0> angle 38 }
light_source { <6, 10, -8> color rgb 1.1 }
light_source { <-6, 4, -3> color rgb 0.3 shadowless }
sky_sphere { pigment { gradient y color_map { [0 color rgb <0.80, 0.88, 1>] [1 color rgb <0.25, 0.45, 0.80>] } } }
plane { y, 0 pigment { checker color rgb 0.72 color rgb 0.52 scale 0.5 } }
// A drum for the dome to stand on.
cylinder { <0, 0, 0>, <0, 0.55, 0>, 0.78 pigment { color rgb <0.93, 0.90, 0.84> } }
union { object { Onion_Face } object { Onion_Wire } translate <0, 0.55, 0> }
