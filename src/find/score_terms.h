// The layout finder's evidence in one place: the name of every term a
// candidate's score card can hold, why it applies, and the constants the
// newer terms use. A score is its card's first term (the base) times the
// factors of the others, so `find --explain` shows why a candidate ranks
// where it does.
//
// The run scan's and the index scan's inner measures (coherence, shape,
// connectivity, locality...) are folded into their base terms; their own
// constants live beside the measures in find_vertex_streams.cpp and
// find_index_streams.cpp.
#pragma once

namespace find::terms {

// ---- base terms -------------------------------------------------------------------
// A coherent run found by the vertex scan: log2(1 + vertices) times its
// coherence, shape and stride structure.
inline constexpr const char *kRun = "run";
inline constexpr const char *kRunWhy = "%1 vertices that change little from one to the next";
// A window of exactly maximum + 1 records judged by an index stream:
// 1.5 log2(1 + vertices) times the index stream's quality.
inline constexpr const char *kExactWindow = "exact window";
inline constexpr const char *kExactWindowWhy = "maximum + 1 = %1 records for the index stream at %2";
// An index run: log2(1 + triangles) times its quality (non-degenerate
// triangles, vertices covered, shared edges, few duplicates, locality).
inline constexpr const char *kTriangles = "triangles";
inline constexpr const char *kTrianglesWhy = "%1 well-formed triangles";
inline constexpr const char *kForm = "form";
inline constexpr const char *kFormWhy = "non-degenerate, vertices covered, shared edges, few duplicates, local";
// A mesh suggestion: the geometric mean of its two streams' scores.
inline constexpr const char *kPair = "pair";
inline constexpr const char *kPairWhy = "the two streams' scores";

// ---- factors ------------------------------------------------------------------------
inline constexpr const char *kSurface = "surface";
inline constexpr const char *kSurfaceWhy = "triangles short against unrelated vertices: quality %1";
inline constexpr const char *kCountField = "count field";
inline constexpr const char *kCountFieldWhy = "the count of its %1 at %2";
inline constexpr const char *kSameLayout = "same layout";
inline constexpr const char *kSameLayoutWhy = "overlaps a longer run of its stride: another attribute of the record";
inline constexpr const char *kOtherType = "other type";
inline constexpr const char *kOtherTypeWhy = "the same bytes read better as another type";
inline constexpr const char *kCutAt = "cut at count field";
inline constexpr const char *kCutAtWhy = "the run went on; %1 triangles by the integer at %2";
inline constexpr const char *kStartsAt = "starts at count field";
inline constexpr const char *kStartsAtWhy = "the run began in a header; %1 triangles by the integer at %2";
inline constexpr const char *kCoveredBytes = "covered";
inline constexpr const char *kCoveredBytesWhy = "%1 of its bytes explained by stronger evidence";
inline constexpr const char *kReferenced = "referenced";
inline constexpr const char *kReferencedWhy = "a well-formed index stream uses exactly %1 vertices";
inline constexpr const char *kIndexSurface = "surface";
inline constexpr const char *kIndexSurfaceWhy = "its best vertex window makes a surface: gain %1";
inline constexpr const char *kUsed = "vertices used";
inline constexpr const char *kUsedWhy = "the index stream uses %1 of the vertices (fourth power)";
inline constexpr const char *kExactCount = "exact count";
inline constexpr const char *kExactCountWhy = "the index stream uses every vertex";
inline constexpr const char *kBesideArray = "attribute array";
inline constexpr const char *kBesideNormalsWhy = "as many unit normals as an array of their own at %2";
// A tight window with an array of as many normals right beside it.
inline constexpr double kBesideArrayFactor = 1.5;
inline constexpr const char *kUnjudged = "unjudged";
inline constexpr const char *kUnjudgedWhy = "no index stream makes a surface of it";
// A run no index stream makes a surface of, in a file where some do.
inline constexpr double kUnjudgedFactor = 0.5;
inline constexpr const char *kOtherReading = "other reading";
inline constexpr const char *kOtherReadingWhy = "reads the records of a better stream (another type or attribute)";
inline constexpr double kOtherReadingFactor = 0.2;
inline constexpr const char *kFrames = "frames";
inline constexpr const char *kFramesWhy = "%1 arrays of this count one after another: its animation frames";
inline constexpr const char *kFurther = "further reading";
inline constexpr const char *kFurtherWhy = "a later guess for the same stream";

// Count fields: a 16- or 32-bit integer equal to the count.
inline constexpr double kCountFieldFactor = 1.3;       // vertex window of that many records
inline constexpr double kIndexCountFieldFactor = 1.3;  // list that ends exactly there
// A float window that starts inside float data (nothing marks its start).
inline constexpr double kInsideFloatsFactor = 0.5;
// Small meshes: their triangles are as large as they are, so an exact
// float run of their vertices, or a window that the offsets of the index
// stream's own structure delimit, with proper triangles counts this much.
inline constexpr long long kSmallMesh = 64;
inline constexpr double kWholeRunQuality = 0.5;
// A list cut at a count field loses to the longer list of the same start
// when that one's surface is at least this good against its own, and keeps
// this much of its gain.
inline constexpr double kPrefixSurface = 0.5;
inline constexpr double kPrefixGain = 0.2;
// The probe of a window: its triangles' mean edge against the spread of
// its vertices.
inline constexpr double kExactProbeEdge = 0.7;
// Folds: the faces on either side of an edge two triangles share, by
// their winding, turn by less than 120 degrees (cosine above kFoldCosine)
// on a mesh's surface, even at the sharp rim of a low prop, and on three
// edges in four at random on another reading of the bytes (faces pointing
// anywhere). A reading's surface quality is scaled by its share of such
// edges from kFoldRandom (kFoldFloor) to kFoldSmooth (1); measured over
// at least kFoldMinEdges shared edges.
inline constexpr double kFoldCosine = -0.5;
inline constexpr double kFoldRandom = 0.75;
inline constexpr double kFoldSmooth = 0.95;
inline constexpr double kFoldFloor = 0.2;
inline constexpr long long kFoldMinEdges = 6;
// Surface gain: a score times 1 + kSurfaceGain x quality.
inline constexpr double kSurfaceGain = 3.0;
// A mesh suggestion whose index stream uses every vertex.
inline constexpr double kExactCountFactor = 1.5;
// Each further suggestion of one index stream, or of one vertex stream.
inline constexpr double kFurtherFactor = 0.5;

}  // namespace find::terms
