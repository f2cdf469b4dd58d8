// The layout's pictures on the card canvas (y up, design pixels): a picture
// of layer "U" or "O" as it prints, the background picture AND-blended, and
// the background picture in SELECT MODE (one pixel higher, 2 pixels taller
// when stretched).
#pragma once

#include "editor/core/descriptor.h"

class DC;
class WINDOW;

enum class PICTUREPASS { LAYER, BACKGROUND, SELECTBACKGROUND };

// Draws the picture of an image control by its descriptor; false (nothing
// drawn) when the control is no picture control or its file does not exist.
// The background passes hide the control, which the canvas then stands for.
bool PaintLayoutPicture(DC& dc, WINDOW* control, const OBJECTSPEC& spec, PICTUREPASS pass);

// Picture controls: plain (ACONTROL) or frame (TCONTROL).
bool IsPictureControl(const WINDOW* control);
bool IsPlainPicture(const WINDOW* control);
