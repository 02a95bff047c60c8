// Keeping a window on the screen.
#pragma once

#include <QRect>

// Where a window whose frame (title bar and borders included) is `frame`
// goes so that all of it lies inside `available` (a screen's area less its
// task bars): shrunk to that area's size at most, then moved back inside.
QRect windowFrameOnScreen(QRect frame, const QRect &available);
