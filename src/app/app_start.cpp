/*
 * Builds the candidate path in up to three folders, skipping empty ones, and returns the first
 * that names an existing file.
 */
#include "app/app_start.h"

#include <QDir>
#include <QFileInfo>

QString findTranslationFile(const QString &currentFolder, const QString &applicationFolder)
{
    const QString name = QStringLiteral("translations/lang.qm");
    const QString installed =
        applicationFolder.isEmpty() ? QString() : QDir(applicationFolder).filePath(QStringLiteral("../share/quarrion"));
    for (const QString &folder : {currentFolder, applicationFolder, installed}) {
        if (folder.isEmpty())
            continue;
        const QString path = QDir(folder).filePath(name);
        // The installed path contains "..", so it is cleaned: "bin/../share/quarrion" becomes
        // "share/quarrion".
        if (QFileInfo(path).isFile())
            return folder == installed ? QDir::cleanPath(path) : path;
    }
    return QString();
}
