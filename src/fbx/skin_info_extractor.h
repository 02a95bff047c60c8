// Regrouping a mesh's per-vertex skin influences into per-bone lists, the form
// the skin clusters are written in.
#pragma once

#include <cstddef>
#include <vector>

namespace CompactFbxBuilder {

// The vertices one bone influences, in influence order, with their weights.
struct BoneInfluences {
    std::vector<int> VertexIndices;
    std::vector<double> Weights;  // parallel to VertexIndices

    int Count() const { return static_cast<int>(VertexIndices.size()); }
};

class CSkinInfoExtractorBase {
public:
    virtual ~CSkinInfoExtractorBase() = default;
    // One entry per bone the influences may name.
    virtual std::vector<BoneInfluences> Extract() = 0;
};

// A plain influence record; any type with the members VertexIndex, BoneIndex
// and Weight serves as the InfluenceT of the extractor.
template <typename VertexIndexT, typename BoneIndexT, typename WeightT>
struct SkinInfluenceRecord {
    VertexIndexT VertexIndex{};
    BoneIndexT BoneIndex{};
    WeightT Weight{};
};

// Reads `InfluenceCount` influences from the caller's array (not owned; it
// must outlive the extractor). Only influences with a weight above zero and a
// bone index in 0 .. BoneCount - 1 are kept; each bone's list keeps the array
// order.
template <typename VertexIndexT, typename BoneIndexT, typename WeightT,
          typename InfluenceT = SkinInfluenceRecord<VertexIndexT, BoneIndexT, WeightT>>
class CompactSkinInfoExtractor : public CSkinInfoExtractorBase {
public:
    CompactSkinInfoExtractor(int boneCount, const InfluenceT *influences, int influenceCount, WeightT weightScale)
        : BoneCount(boneCount < 0 ? 0 : boneCount),
          Influences(influences),
          InfluenceCount(influences == nullptr || influenceCount < 0 ? 0 : influenceCount),
          WeightScale(weightScale)
    {
    }

    std::vector<BoneInfluences> Extract() override
    {
        std::vector<BoneInfluences> lists(static_cast<std::size_t>(BoneCount));
        std::vector<int> counts(static_cast<std::size_t>(BoneCount), 0);
        for (int i = 0; i < InfluenceCount; ++i)
            if (const int bone = keptBone(Influences[i]); bone >= 0)
                ++counts[static_cast<std::size_t>(bone)];
        for (std::size_t k = 0; k < lists.size(); ++k) {
            lists[k].VertexIndices.reserve(static_cast<std::size_t>(counts[k]));
            lists[k].Weights.reserve(static_cast<std::size_t>(counts[k]));
        }
        for (int i = 0; i < InfluenceCount; ++i) {
            const InfluenceT &influence = Influences[i];
            const int bone = keptBone(influence);
            if (bone < 0)
                continue;
            BoneInfluences &list = lists[static_cast<std::size_t>(bone)];
            list.VertexIndices.push_back(static_cast<int>(influence.VertexIndex));
            list.Weights.push_back(static_cast<double>(influence.Weight * WeightScale));
        }
        return lists;
    }

    int BoneCount;
    const InfluenceT *Influences;
    int InfluenceCount;
    WeightT WeightScale;

private:
    // The influence's bone, or -1 when it is dropped (no positive weight, or
    // a bone outside the list).
    int keptBone(const InfluenceT &influence) const
    {
        if (!(influence.Weight > 0))
            return -1;
        const auto bone = static_cast<long long>(influence.BoneIndex);
        if (bone < 0 || bone >= BoneCount)
            return -1;
        return static_cast<int>(bone);
    }
};

}  // namespace CompactFbxBuilder
