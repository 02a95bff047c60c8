/*
 * Transfers a found vertex or index layout into a mesh draft. It works on a local copy of the
 * draft: it first gathers target pointers with their new values, then checks them all, and only
 * then writes them and sets the related switches. The copy reaches the document through one
 * setDraft call at the end, so a refusal changes nothing there. Either half of the choice may be
 * absent, and its fields then keep their values, while the byte order is set regardless.
 */
#include "document/layout_choice.h"

#include "extract/element_types.h"

#include <QCoreApplication>

#include <climits>
#include <cstdint>
#include <limits>

namespace {

// Free functions have no class context for translation, so the context is named here. The
// QT_TRANSLATE_NOOP strings below must use the same one, or their lookup in fieldTooSmall finds no
// translation.
QString tr(const char *text) { return QCoreApplication::translate("DlgLayoutFinder", text); }

QString fieldTooSmall(const char *what, qint64 value, qint64 maximum)
{
    return tr("The %1 %2 does not fit the panel (at most %3).").arg(tr(what)).arg(value).arg(maximum);
}

}  // namespace

bool applyLayoutChoice(LayoutDocument &document, const LayoutChoice &choice, bool bigEndian, QString *error)
{
    const auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    // A panel field the choice fills: a 32-bit count or stride, or a 64-bit
    // address.
    struct Value {
        // The pointer's type picks the constructor, which sets one of narrow and wide and leaves
        // the other null. The writing loop relies on that to tell the two widths apart.
        Value(int *f, qint64 v, qint64 m, const char *w) : narrow(f), value(v), maximum(m), what(w) {}
        Value(std::int64_t *f, qint64 v, qint64 m, const char *w) : wide(f), value(v), maximum(m), what(w) {}
        int *narrow = nullptr;
        std::int64_t *wide = nullptr;
        qint64 value;
        qint64 maximum;
        const char *what;
    };
    // Address fields are 64 bits wide, so with this maximum the range check refuses only negative
    // addresses.
    constexpr qint64 kAddressMaximum = std::numeric_limits<qint64>::max();
    struct Text {
        QString *field;
        QString text;
        const QStringList *offered;
        const char *name;  // the panel's combo box, for the message
    };
    // The pointers gathered below point into this copy, so it must stay in place until the writing
    // loops are done.
    MeshDraft draft = document.draft();
    PanelWidgetState &f = draft.fields;
    std::vector<Value> values;
    std::vector<Text> texts;
    if (choice.vertices) {
        const find::VertexStream &v = *choice.vertices;
        values.push_back({&f.vertexCount, v.count, INT_MAX, QT_TRANSLATE_NOOP("DlgLayoutFinder", "vertex count")});
        values.push_back({&f.position.address, v.address, kAddressMaximum,
                          QT_TRANSLATE_NOOP("DlgLayoutFinder", "position address")});
        values.push_back({&f.position.stride, v.stride, INT_MAX,
                          QT_TRANSLATE_NOOP("DlgLayoutFinder", "position stride")});
        texts.push_back({&f.position.type, elementTypeName(v.type), &positionTypeNames(), "comboBoxPositionType"});
        // Attributes are looked at only together with a vertex stream, because their stride comes
        // from it.
        for (const find::AttributeSuggestion &a : choice.attributes) {
            const bool normal = a.role == find::AttributeRole::Normal;
            PanelRow &row = normal ? f.normal : f.texcoord;
            values.push_back({&row.address, a.address, kAddressMaximum,
                              normal ? QT_TRANSLATE_NOOP("DlgLayoutFinder", "normal address")
                                     : QT_TRANSLATE_NOOP("DlgLayoutFinder", "texcoord address")});
            // The attribute lies inside the same vertex record, so it advances by the stream's
            // stride: with stride 32, a normal at 12 is followed by one at 44.
            values.push_back({&row.stride, v.stride, INT_MAX,
                              normal ? QT_TRANSLATE_NOOP("DlgLayoutFinder", "normal stride")
                                     : QT_TRANSLATE_NOOP("DlgLayoutFinder", "texcoord stride")});
            texts.push_back({&row.type, elementTypeName(a.type), normal ? &tbnTypeNames() : &texcoordTypeNames(),
                             normal ? "comboBoxNormalType" : "comboBoxTexcoordType"});
        }
    }
    if (choice.indices) {
        const find::IndexStream &s = *choice.indices;
        values.push_back({&f.vertexIndexCount, s.indexCount, INT_MAX,
                          QT_TRANSLATE_NOOP("DlgLayoutFinder", "polygon vertex index count")});
        values.push_back({&f.vertexIndexAddress, s.address, kAddressMaximum,
                          QT_TRANSLATE_NOOP("DlgLayoutFinder", "polygon vertex index address")});
        for (std::size_t k = 0; k < 3; ++k)
            values.push_back({&f.excess[k], s.excessBytes[k], 65536,
                              QT_TRANSLATE_NOOP("DlgLayoutFinder", "excess byte count")});
        // QStringList::value returns an empty string for a number outside the list instead of
        // failing, which leaves the decision to the offered-names check below.
        texts.push_back({&f.encoding, polygonEncodingNames().value(int(s.encoding)), &polygonEncodingNames(),
                         "comboBoxVertexIndexEncoding"});
        texts.push_back({&f.indexType, indexTypeNames().value(int(s.type)), &indexTypeNames(),
                         "comboBoxVertexIndexDataType"});
    }
    // This must come before the narrowing cast below: a count of 3000000000 exceeds INT_MAX
    // (2147483647) and would not survive the conversion to int.
    for (const Value &v : values)
        if (v.value < 0 || v.value > v.maximum)
            return fail(fieldTooSmall(v.what, v.value, v.maximum));
    // The text has to match an entry of the combo box exactly, since the draft stores types by
    // name.
    for (const Text &t : texts)
        if (!t.offered->contains(t.text))
            return fail(tr("The panel offers no type %1 in %2.").arg(t.text, QLatin1String(t.name)));

    for (const Value &v : values) {
        if (v.wide)
            *v.wide = v.value;
        else
            *v.narrow = static_cast<int>(v.value);
    }
    for (const Text &t : texts)
        *t.field = t.text;
    f.bigEndian = bigEndian;
    if (choice.vertices) {
        // The rows' own address, stride and type are the ones in use.
        f.isRelative = false;
        f.sameStride = false;
        f.sameType = false;
        bool normal = false, texcoord = false;
        for (const find::AttributeSuggestion &a : choice.attributes) {
            if (a.role == find::AttributeRole::Normal) {
                normal = true;
                f.normal.checked = true;
            } else {
                texcoord = true;
                f.texcoord.checked = true;
            }
        }
        // Without this option the rows that were not chosen keep their check marks. Positions have
        // no switch here because the stream supplies them.
        if (choice.switchOffOthers) {
            if (!normal)
                f.normal.checked = false;
            if (!texcoord)
                f.texcoord.checked = false;
            f.tangent.checked = false;
            f.binormal.checked = false;
            f.color.checked = false;
            f.skinning = false;
        }
    }
    if (choice.indices) {
        const find::IndexStream &s = *choice.indices;
        f.implicitStorage = false;
        // One non-zero entry is enough: excess bytes of 0, 2, 0 turn the option on, and 0, 0, 0
        // turns it off.
        f.excessBytes = s.excessBytes[0] > 0 || s.excessBytes[1] > 0 || s.excessBytes[2] > 0;
        f.restartFlag = s.restart;
    }
    // Handing over the finished draft once lets listeners see a single change rather than a
    // half-filled layout.
    document.setDraft(draft);
    if (error)
        error->clear();
    return true;
}
