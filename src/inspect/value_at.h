// The raw value of the bytes at one offset, read as one element of a given
// type (the hex view's value column). Raw: integers as stored, not scaled.
#pragma once

#include "extract/element_types.h"

#include <QString>

#include <cstddef>

// Empty when fewer than elementWidth(type) bytes are available. Packed types
// show their three components.
QString formatElementAt(const unsigned char *bytes, std::size_t available, ElementType type, bool bigEndian);
QString formatIndexAt(const unsigned char *bytes, std::size_t available, IndexType type, bool bigEndian);
QString indexTypeName(IndexType type);
