// Preview textures: the GL side of an input layer's greyscale preview. The layer fills its
// buffer without GL (SubGenerator::fillPreview); these upload it into the layer's texture and
// draw it over the unit square.
#pragma once

namespace towerloom {

class SubGenerator;

// Uploads layer.preview (preview_width x preview_height luminance bytes, linear filtering) into
// layer.texture, creating the texture name on first use; without a buffer uploads one grey texel
// of 51. Needs the GL context; leaves the texture binding and unpack alignment as it found them.
void uploadPreview(SubGenerator& layer);

// Draws layer.texture in white on the unit square (0,0)-(1,1) at z = 0, texture (0,0)-(1,1).
// Needs GL_TEXTURE_2D enabled (the program keeps it on); leaves the binding as it found it.
void drawPreview(const SubGenerator& layer);

}  // namespace towerloom
