#pragma once

#include "msgdlgtypes.h"

#include <QPixmap>

// The picture of a message box kind, drawn at size × size logical pixels.
QPixmap dialogPicture(TMsgDlgType kind, int size, qreal devicePixelRatio);
