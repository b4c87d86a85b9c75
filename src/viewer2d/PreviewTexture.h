// Preview textures: the GL side of an input layer's greyscale preview. The layer fills its
// buffer without GL (SubGenerator::fillPreview); these upload it into a texture the 2D viewer
// owns and draw it over the unit square.
#pragma once

namespace towerloom {

class SubGenerator;

// Uploads layer.preview (previewWidth x previewHeight luminance bytes, linear filtering) into
// `texture`, creating the texture name when it is 0; without a buffer uploads one grey texel of
// 51. Needs the GL context; leaves the texture binding and unpack alignment as it found them.
void uploadPreview(const SubGenerator& layer, unsigned& texture);

// Draws `texture` in white on the unit square (0,0)-(1,1) at z = 0, texture (0,0)-(1,1).
// Needs GL_TEXTURE_2D enabled (the program keeps it on); leaves the binding as it found it.
void drawPreview(unsigned texture);

// Deletes a texture uploadPreview made (0 is ignored). Needs the GL context.
void releasePreview(unsigned texture);

}  // namespace towerloom
