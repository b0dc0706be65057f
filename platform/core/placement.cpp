#include "platform/core/placement.h"

#include <limits>

// The rounding of the stored ratio and the truncation after it reproduce the pictures' layout
// only with a 64-bit significand; a double or a 113-bit quad gives other sizes for some inputs.
static_assert(std::numeric_limits<long double>::digits == 64 &&
                  std::numeric_limits<long double>::radix == 2,
              "picture placement needs long double to be the x87 80-bit extended format");

namespace {

// Truncation toward zero, saturated so that no quotient can overflow the conversion.
int TruncToInt(long double v) {
  if (v >= static_cast<long double>(std::numeric_limits<int>::max()))
    return std::numeric_limits<int>::max();
  if (v <= static_cast<long double>(std::numeric_limits<int>::min()))
    return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

// C++ integer division already truncates toward zero, which is what centring needs for an odd
// negative difference (-5 moves by -2).
int Half(long long difference) { return static_cast<int>(difference / 2); }

}  // namespace

TRect PictureDestRect(int pw, int ph, int cw, int ch, bool stretch, bool proportional,
                      bool center) {
  int w = pw, h = ph;
  if (stretch || (proportional && (pw > cw || ph > ch))) {
    if (proportional && pw > 0 && ph > 0) {
      // volatile keeps the compiler from carrying the quotient on in extended precision: it must
      // be rounded to a double here.
      volatile double stored = static_cast<long double>(pw) / static_cast<long double>(ph);
      const long double ratio = stored;
      if (pw > ph) {
        w = cw;
        h = TruncToInt(cw / ratio);
        if (h > ch) {
          h = ch;
          w = TruncToInt(ch * ratio);
        }
      } else {
        h = ch;
        w = TruncToInt(ch * ratio);
        if (w > cw) {
          w = cw;
          h = TruncToInt(cw / ratio);
        }
      }
    } else {
      w = cw;
      h = ch;
    }
  }
  TRect r{0, 0, w, h};
  if (center) r = r.Offset(Half(0LL + cw - w), Half(0LL + ch - h));
  return r;
}

bool PictureCoversControl(bool hasPicture, bool pictureTransparent, const TRect& dest, int width,
                          int height) {
  if (!hasPicture || pictureTransparent) return false;
  return dest.Left <= 0 && dest.Top <= 0 && dest.Right >= width && dest.Bottom >= height;
}

bool ProposePictureSize(bool designing, int pw, int ph, TAlign align, int& newWidth,
                        int& newHeight) {
  if (designing && (pw <= 0 || ph <= 0)) return true;
  if (align == alNone || align == alLeft || align == alRight) newWidth = pw;
  if (align == alNone || align == alTop || align == alBottom) newHeight = ph;
  return true;
}
