#include "model/texture_names.h"

#include <QDir>
#include <QFileInfo>

namespace {

// A name with a drive letter ("C:\\tex\\skin.png") or a network share is
// absolute where the list was written; it is kept as it is.
bool isForeignAbsolute(const QString &name)
{
    return (name.size() >= 3 && name[0].isLetter() && name[1] == QLatin1Char(':') &&
            (name[2] == QLatin1Char('\\') || name[2] == QLatin1Char('/'))) ||
           name.startsWith(QLatin1String("\\\\"));
}

QString withSlashes(const QString &name) { return QString(name).replace(QLatin1Char('\\'), QLatin1Char('/')); }

}  // namespace

bool isAbsoluteTextureName(const QString &name)
{
    return isForeignAbsolute(name) || QFileInfo(withSlashes(name)).isAbsolute();
}

QString resolvedTexturePath(const QString &name, const QString &folder)
{
    if (name.isEmpty())
        return QString();
    if (isForeignAbsolute(name))
        return QFileInfo(name).isAbsolute() ? QDir::cleanPath(name) : name;
    const QDir base(folder.isEmpty() ? QDir::currentPath() : folder);
    // A backslash is a folder separator in a list written on Windows, but a
    // plain character of a name here: a file of that very name wins.
    if (name.contains(QLatin1Char('\\'))) {
        const QString literal = QFileInfo(name).isAbsolute() ? name : base.absoluteFilePath(name);
        if (QFileInfo::exists(literal))
            return QDir::cleanPath(literal);
    }
    const QString unified = withSlashes(name);
    return QDir::cleanPath(QFileInfo(unified).isAbsolute() ? unified : base.absoluteFilePath(unified));
}

QString rebasedTextureName(const QString &name, const QString &from, const QString &to)
{
    if (name.isEmpty() || isAbsoluteTextureName(name) || !QDir::isAbsolutePath(from) || !QDir::isAbsolutePath(to))
        return name;
    const QString oldFolder = QDir::cleanPath(from);
    const QString newFolder = QDir::cleanPath(to);
    if (oldFolder == newFolder)
        return name;
    const QString file = resolvedTexturePath(name, oldFolder);
    // The closing slash keeps folder /a/tex from matching /a/texture/x.png; a root folder already
    // ends in one.
    const QString prefix = newFolder.endsWith(QLatin1Char('/')) ? newFolder : newFolder + QLatin1Char('/');
    // Moving skin.png from /a/b to /a gives b/skin.png; moving it to /c gives /a/b/skin.png.
    if (file.size() > prefix.size() && file.startsWith(prefix))
        return file.mid(prefix.size());
    return file;
}

void rebaseTextureNames(ParameterList &list, const QString &from, const QString &to)
{
    for (MaterialInfo &material : list.Materials) {
        // Pointers are listed because an initializer list of the optionals themselves would hold
        // copies, and the new names would be lost.
        for (std::optional<TextureMapInfo> *map : {&material.DiffuseMap, &material.NormalMap})
            if (*map)
                (*map)->FileName = rebasedTextureName((*map)->FileName, from, to);
    }
}
