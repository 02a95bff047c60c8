// Small OpenGL helpers shared by the viewer and the window's preview.
#pragma once

namespace viewer {

// Under AddressSanitizer keeps the loaded DRI drivers mapped until exit (see
// the implementation); does nothing otherwise. Call once a context exists.
void pinGlDrivers();

}  // namespace viewer
