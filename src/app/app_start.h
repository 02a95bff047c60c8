// Steps of the program's start that do not need the event loop.
#pragma once

#include <QString>

// The translation file "translations/lang.qm": first in `currentFolder`, then
// in `applicationFolder` (the executable's folder), then where an installed
// program keeps it: "../share/quarrion/translations/lang.qm" from the
// executable's folder (bin). Empty when none holds it.
QString findTranslationFile(const QString &currentFolder, const QString &applicationFolder);
