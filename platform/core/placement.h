// Where a picture control draws its picture, whether it then covers itself completely, and what
// size it takes when it sizes itself to its picture. Pure integer rules, shared by the image
// control and the skin's picture button so both place pictures identically.
#pragma once

#include "platform/core/control.h"
#include "platform/core/types.h"

// The rectangle, in client coordinates, into which a pw x ph picture is drawn stretched in a
// cw x ch client area. The proportional sizes are computed from the aspect ratio divided in
// x87 extended precision and stored as a double, then scaled in extended precision and truncated
// toward zero; that double rounding decides some sizes by one pixel, and the pictures depend on
// it, so the arithmetic is kept exactly.
TRect PictureDestRect(int pw, int ph, int cw, int ch, bool stretch, bool proportional, bool center);

// Whether a control showing its picture in dest covers its whole width x height area, so its
// parent need not paint behind it.
bool PictureCoversControl(bool hasPicture, bool pictureTransparent, const TRect& dest, int width,
                          int height);

// Whether a changed picture makes an auto-sized control take the picture's size.
inline bool ResizesToPicture(bool autoSize, int pw, int ph) { return autoSize && pw > 0 && ph > 0; }

// The auto-size proposal: changes the proposed size to the picture's in the directions the
// alignment leaves free (not while designing a control whose picture is empty). Always accepts.
bool ProposePictureSize(bool designing, int pw, int ph, TAlign align, int& newWidth,
                        int& newHeight);
