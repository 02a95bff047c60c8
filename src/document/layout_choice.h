// A layout the finder found and the user chose, and how the draft takes it.
#pragma once

#include "document/layout_document.h"
#include "find/layout_finder.h"

#include <optional>
#include <vector>

struct LayoutChoice {
    std::optional<find::VertexStream> vertices;
    std::optional<find::IndexStream> indices;
    // The attributes checked in the attribute list: at most one per role.
    std::vector<find::AttributeSuggestion> attributes;
    // Switch off the panel's attribute rows that were not chosen
    // (normals, texcoords, tangents, binormals, colours, skinning).
    bool switchOffOthers = true;
};

// The draft with the choice filled in: absolute addressing, the rows' own
// strides and types, the chosen byte order. Everything is checked before
// anything is taken: a value that does not fit its field (an address past
// 2 GiB, say) leaves the document as it is and returns false with the reason.
bool applyLayoutChoice(LayoutDocument &document, const LayoutChoice &choice, bool bigEndian, QString *error = nullptr);
