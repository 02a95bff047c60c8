// The texts the window and the command-line tool show for a reader result.
#pragma once

#include <QString>

namespace plc {

// "Cannot open file!" (1), "This is NOT a PLC file!" (2), "File contains
// invalid parameter!" (5); empty for 0.
QString readResultMessage(int result);

}  // namespace plc
