/*
 * Estimates the bytes a mesh's decoded arrays take and words a refusal when they exceed what the
 * process may use. listMemoryShortfall joins the two halves: it takes the largest need over the
 * meshes and compares it with availableMemory. The sums that grow with vertex or index counts
 * saturate at the largest qint64, so a huge count ends as a refusal and not as a small wrapped
 * number.
 */
#include "extract/memory_estimate.h"

#include "model/attribute_roles.h"

#include <QCoreApplication>

#include <algorithm>
#include <limits>

#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr qint64 kDouble = 8;

// Overflow gives the maximum whatever the signs, which suits the non-negative sizes added here.
qint64 saturatedAdd(qint64 a, qint64 b)
{
    qint64 r = 0;
    return __builtin_add_overflow(a, b, &r) ? std::numeric_limits<qint64>::max() : r;
}

qint64 saturatedMul(qint64 a, qint64 b)
{
    qint64 r = 0;
    return __builtin_mul_overflow(a, b, &r) ? std::numeric_limits<qint64>::max() : r;
}

QString sizeText(qint64 bytes)
{
    constexpr double kGiB = 1024.0 * 1024.0 * 1024.0;
    constexpr double kMiB = 1024.0 * 1024.0;
    // 1610612736 bytes read "1.5 GiB", while 536870912 stay below the limit and read "512.0 MiB".
    if (bytes >= qint64(1) << 30)
        return QCoreApplication::translate("MemoryEstimate", "%1 GiB").arg(bytes / kGiB, 0, 'f', 1);
    return QCoreApplication::translate("MemoryEstimate", "%1 MiB").arg(bytes / kMiB, 0, 'f', 1);
}

}  // namespace

qint64 estimateMeshMemory(const MeshParamSet &mesh)
{
    qint64 vertices = std::max<qint64>(0, mesh.VertexCount);
    qint64 setVertices = 0;
    for (const VertexParamSet &set : mesh.VertexParamSets)
        setVertices = saturatedAdd(setVertices, std::max<qint64>(0, set.VertexCount));
    // The mesh's own count and the sum over its sets may differ, so the larger one is used.
    // Negative counts have already been taken as 0.
    vertices = std::max(vertices, setVertices);

    qint64 perVertex = 0;
    // The decoded values of every role the mesh carries (the skin below).
    for (const AttributeRoleInfo &role : attributeRoles())
        if (!role.BlendRecord)
            perVertex += role.Components * kDouble * roleRecordCount(mesh, role.Role);
    if (mesh.HasSkinningInfo)
        perVertex += 4 * (kDouble + 4);  // four weights and their bone indices
    qint64 bytes = saturatedMul(vertices, perVertex);

    qint64 indices = 0;
    // Without an index stream, three indices per vertex are assumed: 1000 vertices give 3000
    // indices, or 12000 bytes at four bytes each.
    if (mesh.IsImplicit)
        indices = saturatedMul(vertices, 3);
    for (const PolygonParamSet &set : mesh.PolygonParamSets)
        indices = saturatedAdd(indices, std::max<qint64>(0, set.PolygonVertexIndexCount));
    return saturatedAdd(bytes, saturatedMul(indices, 4));
}

qint64 estimateListMemory(const ParameterList &list)
{
    qint64 most = 0;
    for (const MeshParamSet &mesh : list.MeshParamSets)
        most = std::max(most, estimateMeshMemory(mesh));
    return most;
}

qint64 availableMemory()
{
    // Starts at the maximum, so when neither the page count nor a limit is known, every estimate
    // fits.
    qint64 available = std::numeric_limits<qint64>::max();
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages > 0 && pageSize > 0)
        available = saturatedMul(pages, pageSize);
    for (const int resource : {RLIMIT_AS, RLIMIT_DATA}) {
        struct rlimit limit {};
        // A limit can only lower the figure. An unlimited resource is skipped, and the comparison
        // is made in the unsigned rlim_t so that a large limit does not turn negative.
        if (::getrlimit(resource, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
            limit.rlim_cur < static_cast<rlim_t>(available))
            available = static_cast<qint64>(limit.rlim_cur);
    }
    return available;
}

QString memoryShortfallText(qint64 bytes, qint64 available)
{
    if (bytes <= available)
        return QString();
    return QCoreApplication::translate("MemoryEstimate", "Not enough memory: the operation needs %1, %2 are available.")
        .arg(sizeText(bytes), sizeText(available));
}

QString listMemoryShortfall(const ParameterList &list, qint64 perVertexExtra)
{
    qint64 most = 0;
    for (const MeshParamSet &mesh : list.MeshParamSets) {
        qint64 vertices = std::max<qint64>(0, mesh.VertexCount);
        for (const VertexParamSet &set : mesh.VertexParamSets)
            vertices = std::max<qint64>(vertices, set.VertexCount);
        // The extra is added before the maximum is taken, so the mesh with the largest total
        // decides, even if another has larger arrays.
        most = std::max(most, saturatedAdd(estimateMeshMemory(mesh), saturatedMul(vertices, perVertexExtra)));
    }
    return memoryShortfallText(most, availableMemory());
}
