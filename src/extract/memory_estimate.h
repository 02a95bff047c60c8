// How much memory an operation on a checked list will need, known before it
// starts, so a vertex count that the file can hold but memory cannot is
// refused with the size it needs instead of failing halfway.
//
// The estimate counts the decoded arrays of one mesh at a time (the decode
// streams one mesh at a time): positions, normals, tangents, binormals, UV
// sets and colours as doubles, skin influences, and the polygon vertex
// indices. It is a lower bound of what the operation allocates.
#pragma once

#include "model/parameter_list.h"

#include <QString>

// Bytes the decoded arrays of one mesh need.
qint64 estimateMeshMemory(const MeshParamSet &mesh);
// The largest mesh of the list.
qint64 estimateListMemory(const ParameterList &list);
// What this process may use: physical memory, capped by the address space
// and data limits (setrlimit) where they are set.
qint64 availableMemory();
// Empty when `bytes` fits into `available`; else the refusal,
// "Not enough memory: the operation needs 48.0 GiB, 23.0 GiB are available."
QString memoryShortfallText(qint64 bytes, qint64 available);
// The refusal for the list's largest mesh against availableMemory(), or
// empty. `perVertexExtra` adds what the operation holds per vertex besides
// the arrays (a print's listing line).
QString listMemoryShortfall(const ParameterList &list, qint64 perVertexExtra = 0);
// The bytes a print listing holds per vertex, at most.
constexpr qint64 kListingBytesPerVertex = 160;
