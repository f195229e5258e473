// Textures (images.cpp): what the loop and the window ask of them beyond qe.h.
#pragma once

namespace qei {

void imagesShutdown();         // frees textures and the registry while the GL context lives
// The GL context was lost and came back (a web page): every texture is read again from its
// file at its next bind.
void imagesContextRestored();

}  // namespace qei
