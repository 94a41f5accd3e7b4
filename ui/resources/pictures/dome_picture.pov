// The program's picture: a gilded onion dome written by cupolith-cli,
// seen from the front against a transparent background.
#version 3.7;
global_settings { assumed_gamma 1.0 }

#declare FaceMaterial = material {
  texture {
    pigment { color rgb <0.95, 0.58, 0.12> }
    finish { ambient 0.12 diffuse 0.7 specular 0.6 roughness 0.02 reflection 0.04 metallic }
  }
}
#include "Picture.INC"

camera {
  orthographic
  location <0, 0.5, -6>
  look_at <0, 0.5, 0>
  right x * 2.15
  up y * 2.15
}
light_source { <-4, 6, -8> color rgb 1.1 }
light_source { <5, 2, -3> color rgb 0.35 shadowless }
background { color rgbt <1, 1, 1, 1> }

object { Picture_Face }
