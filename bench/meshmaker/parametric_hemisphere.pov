// The default Cupolith dome (base "Cercle", slope "Sinus-Cosinus", no
// windows: a hemisphere of radius 1, top at height 1), built by POV-Ray
// itself with the Parametric macro of meshmaker.inc at 400 x 160 cells,
// smooth normals included, for comparison with Cupolith's include file.
#version 3.7;
#include "meshmaker.inc"

#declare HemiX = function(u, v) { sin(v * pi / 2) * cos(u) }
#declare HemiY = function(u, v) { sin(v * pi / 2) * sin(u) }
#declare HemiZ = function(u, v) { cos(v * pi / 2) }

object {
    Parametric(HemiX, HemiY, HemiZ, <0, 0>, <2 * pi, 1>, 400, 160, "")
    rotate <-90, 0, 0>
    pigment { color rgb <0.8, 0.8, 1> }
}

camera { location <0, 1.5, -3.5> look_at <0, 0.4, 0> }
light_source { <5, 10, -10> color rgb 1 }
