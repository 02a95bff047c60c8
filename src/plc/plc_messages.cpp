/*
 * Maps a reader result code to the translated text for the user: success gives an empty string,
 * and any unlisted code counts as an invalid parameter.
 */
#include "plc/plc_messages.h"

#include "plc/plc_format.h"

#include <QCoreApplication>

namespace plc {

QString readResultMessage(int result)
{
    switch (result) {
    case ReadOk: return QString();
    case ReadCannotOpen: return QCoreApplication::translate("MainWindow", "Cannot open file!");
    case ReadNotPlc: return QCoreApplication::translate("MainWindow", "This is NOT a PLC file!");
    default: return QCoreApplication::translate("MainWindow", "File contains invalid parameter!");
    }
}

}  // namespace plc
