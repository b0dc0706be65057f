// The palette check of a control that shows a picture: whether the picture's graphic brought a new
// palette and the control's form was asked to realise it.
#pragma once

class TControl;
class TGraphic;

// Answers no while the control is hidden or loading, holds no graphic, or the graphic's palette
// is unchanged; a changed graphic without a palette just has its flag cleared. Otherwise the
// outermost parent (the nearest form while designing) is asked, when it is the active form and
// has its window, to realise the palette, at once when synchronous and posted otherwise; the flag
// is then cleared and the answer is yes. Any other parent leaves the flag set for a later check.
bool QueryPictureControlPalette(TControl& control, TGraphic* graphic, bool synchronous);
