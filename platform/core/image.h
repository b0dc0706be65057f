// The image control: the plain picture control, as the window description knows it.
#pragma once

#include "platform/core/picture_control.h"

class TImage : public TPictureControl {
 public:
  using TPictureControl::TPictureControl;
};
