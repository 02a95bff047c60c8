// Steps of the program's start that do not need the event loop.
#pragma once

#include <QString>

// The translation file "translations/lang.qm": first in `currentFolder`, then
// in `applicationFolder` (the executable's folder). Empty when neither holds it.
QString findTranslationFile(const QString &currentFolder, const QString &applicationFolder);
