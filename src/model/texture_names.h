// What a material's texture file name names.
//
// A texture name in a list is relative to the folder of the list file; a list
// written on Windows separates folders with backslashes and may carry drive
// letters. The scene decoder resolves names with these rules, and the list
// writer uses the same rules to keep names naming the same files when a list
// is written to another folder.
#pragma once

#include "model/parameter_list.h"

#include <QString>

// True for a name that does not depend on the list's folder: a drive path
// ("C:\\tex\\a.png", "C:/tex/a.png"), a network share ("\\\\host\\tex\\a.png")
// or a name that is absolute here once backslashes are slashes ("/tex/a.png").
bool isAbsoluteTextureName(const QString &name);

// The file `name` names for a list in `folder` (the current folder when
// `folder` is empty): empty for an empty name; a drive path or share as it is
// (cleaned when this system takes it as absolute); any other name with
// slashes for backslashes, placed in `folder` unless absolute, and cleaned.
QString resolvedTexturePath(const QString &name, const QString &folder);

// `name` as a list in folder `to` writes it so that it names the file it
// names for a list in folder `from`: relative to `to` (with slashes) when the
// file lies inside `to` or one of its subfolders, otherwise the file's
// absolute path. An empty or absolute name, equal folders, or a folder that
// is empty or not absolute leave the name exactly as it is.
QString rebasedTextureName(const QString &name, const QString &from, const QString &to);

// rebasedTextureName on every texture of every material of `list`.
void rebaseTextureNames(ParameterList &list, const QString &from, const QString &to);
