#include "app/app_start.h"

#include <QDir>
#include <QFileInfo>

QString findTranslationFile(const QString &currentFolder, const QString &applicationFolder)
{
    const QString name = QStringLiteral("translations/lang.qm");
    for (const QString &folder : {currentFolder, applicationFolder}) {
        if (folder.isEmpty())
            continue;
        const QString path = QDir(folder).filePath(name);
        if (QFileInfo(path).isFile())
            return path;
    }
    return QString();
}
