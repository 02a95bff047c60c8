/*
 * Derives lists for a narrower job, one by copying a single mesh with its surroundings, the other
 * by changing the sources in place.
 */
#include "model/list_views.h"

std::optional<ParameterList> singleMeshList(const ParameterList &list, int mesh)
{
    if (mesh < 0 || mesh >= static_cast<int>(list.MeshParamSets.size()))
        return std::nullopt;
    ParameterList single;
    // Copied field by field: a new ParameterList field needs a line here.
    single.IsBigEndian = list.IsBigEndian;
    single.IsMultiSource = list.IsMultiSource;
    single.UpAxis = list.UpAxis;
    single.Unit = list.Unit;
    single.SharedSource = list.SharedSource;
    single.SourceFiles = list.SourceFiles;
    single.Materials = list.Materials;
    single.BoneNodeList = list.BoneNodeList;
    single.MeshParamSets.push_back(list.MeshParamSets[static_cast<std::size_t>(mesh)]);
    return single;
}

void useSharedSource(ParameterList &list, const QString &file)
{
    // With this off, sourcePathFor() returns SharedSource for every slot.
    list.IsMultiSource = false;
    list.SharedSource = file;
    for (QString &name : list.SourceFiles)
        name.clear();
}
