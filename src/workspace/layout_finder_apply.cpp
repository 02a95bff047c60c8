// Filling the panel with a layout the finder found, and Tools > Find Layout.
#include "workspace/layout_finder_dialog.h"

#include "app/mainwindow.h"
#include "app/prompter.h"
#include "workspace/workspace.h"
#include "workspace/workspace_docks.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGroupBox>
#include <QMenu>
#include <QSpinBox>

namespace {

// The noun in what arrives untranslated, only marked by QT_TRANSLATE_NOOP where the list is built,
// and is looked up here in the same DlgLayoutFinder context. A position address of 3000000000
// against a limit of 2147483647 gives a message naming the field, the value and the limit.
QString fieldTooSmall(const char *what, qint64 value, int maximum)
{
    return QCoreApplication::translate("DlgLayoutFinder", "The %1 %2 does not fit the panel (at most %3).")
        .arg(QCoreApplication::translate("DlgLayoutFinder", what))
        .arg(value)
        .arg(maximum);
}

}  // namespace

// Works in two passes over the same widgets, found by object name. The first pass lists each
// number and type name the choice needs and tests it against its field; the second writes them. A
// failure in the first pass returns false with the reason in error (which may be null) and leaves
// the panel as it was.
bool applyLayoutToPanel(QWidget *window, const DlgLayoutFinder::Choice &choice, bool bigEndian, QString *error)
{
    const auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    const auto spin = [window](const char *name) { return window->findChild<QSpinBox *>(QLatin1String(name)); };
    const auto combo = [window](const char *name) { return window->findChild<QComboBox *>(QLatin1String(name)); };
    const auto button = [window](const char *name) {
        return window->findChild<QAbstractButton *>(QLatin1String(name));
    };
    const auto group = [window](const char *name) { return window->findChild<QGroupBox *>(QLatin1String(name)); };

    // Everything is checked before anything is written: a value that does
    // not fit its field (an address past 2 GiB, say) changes nothing.
    struct Value {
        const char *field;
        qint64 value;
        const char *what;
    };
    // The setters below use their spin boxes and combo boxes without a null test, so a field
    // written there must also be listed in values or texts here.
    std::vector<Value> values;
    struct Text {
        const char *field;
        QString text;
    };
    std::vector<Text> texts;
    if (choice.vertices) {
        values.push_back({"spinBoxVertexCount", choice.vertices->count, QT_TRANSLATE_NOOP("DlgLayoutFinder", "vertex count")});
        values.push_back({"spinBoxPositionAddress", choice.vertices->address,
                          QT_TRANSLATE_NOOP("DlgLayoutFinder", "position address")});
        values.push_back({"spinBoxPositionStride", choice.vertices->stride,
                          QT_TRANSLATE_NOOP("DlgLayoutFinder", "position stride")});
        texts.push_back({"comboBoxPositionType", elementTypeName(choice.vertices->type)});
        for (const find::AttributeSuggestion &a : choice.attributes) {
            const bool normal = a.role == find::AttributeRole::Normal;
            values.push_back({normal ? "spinBoxNormalAddress" : "spinBoxTexcoordAddress", a.address,
                              normal ? QT_TRANSLATE_NOOP("DlgLayoutFinder", "normal address")
                                     : QT_TRANSLATE_NOOP("DlgLayoutFinder", "texcoord address")});
            // Attributes were searched for inside the position stream's stride, so they share it;
            // only their address and type are their own.
            values.push_back({normal ? "spinBoxNormalStride" : "spinBoxTexcoordStride", choice.vertices->stride,
                              normal ? QT_TRANSLATE_NOOP("DlgLayoutFinder", "normal stride")
                                     : QT_TRANSLATE_NOOP("DlgLayoutFinder", "texcoord stride")});
            texts.push_back({normal ? "comboBoxNormalType" : "comboBoxTexcoordType", elementTypeName(a.type)});
        }
    }
    if (choice.indices) {
        values.push_back({"spinBoxVertexIndexCount", choice.indices->indexCount,
                          QT_TRANSLATE_NOOP("DlgLayoutFinder", "polygon vertex index count")});
        values.push_back({"spinBoxVertexIndexAddress", choice.indices->address,
                          QT_TRANSLATE_NOOP("DlgLayoutFinder", "polygon vertex index address")});
        // The array counts from 0 and the field names from 1: excessBytes[0] goes to
        // spinBoxExcessBytes1, excessBytes[2] to spinBoxExcessBytes3.
        for (int k = 0; k < 3; ++k) {
            static const char *const names[] = {"spinBoxExcessBytes1", "spinBoxExcessBytes2", "spinBoxExcessBytes3"};
            values.push_back({names[k], choice.indices->excessBytes[std::size_t(k)],
                              QT_TRANSLATE_NOOP("DlgLayoutFinder", "excess byte count")});
        }
        texts.push_back({"comboBoxVertexIndexEncoding", polygonEncodingNames().value(int(choice.indices->encoding))});
        texts.push_back({"comboBoxVertexIndexDataType", indexTypeNames().value(int(choice.indices->type))});
    }
    // A QSpinBox holds an int, so its maximum is at most 2147483647. An address of 0x80000000
    // (2147483648) is refused here, and that is what makes the later narrowing to int in setSpin
    // lossless.
    for (const Value &v : values) {
        const QSpinBox *box = spin(v.field);
        if (!box)
            return fail(QCoreApplication::translate("DlgLayoutFinder", "The panel has no field %1.")
                            .arg(QLatin1String(v.field)));
        // (A stride's minimum follows the type, which is set first.)
        if (v.value < 0 || v.value > box->maximum())
            return fail(fieldTooSmall(v.what, v.value, box->maximum()));
    }
    // The combo boxes are filled elsewhere and matched by their text. findText looks for the
    // exact, case-sensitive text and returns -1 when there is none, so a type the panel does not
    // offer stops the whole application before any write.
    for (const Text &t : texts) {
        const QComboBox *box = combo(t.field);
        if (!box || box->findText(t.text) < 0)
            return fail(QCoreApplication::translate("DlgLayoutFinder", "The panel offers no type %1 in %2.")
                            .arg(t.text, QLatin1String(t.field)));
    }

    // The workspace is optional: without one the fields are still filled. The request to frame the
    // result is made before the first edit, so it is already in place for the decode that the
    // edits lead to.
    CWorkspace *workspace = window->findChild<CWorkspace *>(QStringLiteral("workspace"));
    if (workspace)
        workspace->frameNextResult();
    // Check boxes and radio buttons are QAbstractButtons, but a checkable QGroupBox is not, hence
    // the second lookup. Unlike the numbers and types, these names are not checked beforehand, and
    // a name that matches neither is passed over silently.
    const auto setCheck = [&](const char *name, bool on) {
        if (QAbstractButton *b = button(name))
            b->setChecked(on);
        else if (QGroupBox *g = group(name))
            g->setChecked(on);
    };
    // The cast cannot cut the value, and the lookup cannot yield null, because the first pass has
    // tested both for this name.
    const auto setSpin = [&](const char *name, qint64 value) { spin(name)->setValue(int(value)); };
    const auto setCombo = [&](const char *name, const QString &text) {
        QComboBox *box = combo(name);
        box->setCurrentIndex(box->findText(text));
    };
    // The byte order is set whichever parts were chosen, since the addresses and types were found
    // by reading the source in this order.
    setCheck(bigEndian ? "radioButtonEndianBig" : "radioButtonEndian", true);
    if (choice.vertices) {
        // The rows' own address, stride and type are the ones in use.
        setCheck("radioButtonAbsoluteAddress", true);
        setCheck("checkBoxSameStride", false);
        setCheck("checkBoxSameType", false);
        setSpin("spinBoxVertexCount", choice.vertices->count);
        // The type goes in before the stride, here and for each attribute below. The stride
        // field's minimum depends on the type, and a stride below the minimum of the old type
        // would be raised to it by setValue.
        setCombo("comboBoxPositionType", elementTypeName(choice.vertices->type));
        setSpin("spinBoxPositionAddress", choice.vertices->address);
        setSpin("spinBoxPositionStride", choice.vertices->stride);
        // These record which roles the choice fills, so that the switch-off step below can tell a
        // chosen attribute from one left over from earlier settings.
        bool normal = false, texcoord = false;
        for (const find::AttributeSuggestion &a : choice.attributes) {
            // The field names are put together from the role: Normal gives checkBoxNormals,
            // comboBoxNormalType, spinBoxNormalAddress and spinBoxNormalStride. The temporary byte
            // arrays live to the end of each call, so constData() stays valid for the lookup.
            const QByteArray row = a.role == find::AttributeRole::Normal ? "Normal" : "Texcoord";
            (a.role == find::AttributeRole::Normal ? normal : texcoord) = true;
            setCheck(QByteArray("checkBox" + row + "s").constData(), true);
            setCombo(QByteArray("comboBox" + row + "Type").constData(), elementTypeName(a.type));
            setSpin(QByteArray("spinBox" + row + "Address").constData(), a.address);
            setSpin(QByteArray("spinBox" + row + "Stride").constData(), choice.vertices->stride);
        }
        // Without this option the attributes not chosen keep their check state, and they would
        // still read from the addresses set before. Tangents, binormals, colours and skinning are
        // switched off without a test, because the finder's roles are only normal and texcoord.
        if (choice.switchOffOthers) {
            if (!normal)
                setCheck("checkBoxNormals", false);
            if (!texcoord)
                setCheck("checkBoxTexcoords", false);
            for (const char *name : {"checkBoxTangents", "checkBoxBinormals", "checkBoxColors", "groupBoxSkinningInfo"})
                setCheck(name, false);
        }
    }
    if (choice.indices) {
        const find::IndexStream &s = *choice.indices;
        // Implicit storage is turned off so that the polygons come from the index stream described
        // by the fields below.
        setCheck("checkBoxImplicitStorage", false);
        setCombo("comboBoxVertexIndexEncoding", polygonEncodingNames().value(int(s.encoding)));
        setCombo("comboBoxVertexIndexDataType", indexTypeNames().value(int(s.type)));
        setSpin("spinBoxVertexIndexAddress", s.address);
        setSpin("spinBoxVertexIndexCount", s.indexCount);
        // One non-zero count is enough to switch the group on: 0, 4, 0 checks it, 0, 0, 0 unchecks
        // it. The three numbers are written either way, so no old count stays behind in the
        // fields.
        const bool excess = s.excessBytes[0] > 0 || s.excessBytes[1] > 0 || s.excessBytes[2] > 0;
        setCheck("groupBoxExcessBytes", excess);
        setSpin("spinBoxExcessBytes1", s.excessBytes[0]);
        setSpin("spinBoxExcessBytes2", s.excessBytes[1]);
        setSpin("spinBoxExcessBytes3", s.excessBytes[2]);
        setCheck("checkBoxRestartFlag", s.restart);
    }
    // Decode now rather than after the edits' debounce: the preview shows
    // the filled-in mesh at once.
    if (workspace)
        workspace->decodeNow();
    // An empty error goes with success, so text from an earlier failed attempt does not linger in
    // the caller's string.
    if (error)
        error->clear();
    return true;
}

// Adds the action to the Tools menu, or does nothing when the window has no such menu. The window
// owns the action and is also the context of the connection, so the handler, which holds the
// window by reference, cannot run after the window is gone.
void installLayoutFinder(MainWindow &window)
{
    QMenu *tools = window.findChild<QMenu *>(QStringLiteral("menuTools"));
    if (!tools)
        return;
    auto *action = new QAction(QCoreApplication::translate("MainWindow", "Find Layout (&F)"), &window);
    action->setObjectName(QStringLiteral("actionFindLayout"));
    tools->addAction(action);
    QObject::connect(action, &QAction::triggered, &window, [&window] {
        // The source and byte order are read each time the action is triggered, so the scan
        // follows the panel's present state. The file scanned is the one the positions are read
        // from.
        const ParameterList &list = window.parameterList();
        const QString source = list.sourcePathFor(SourceSlot::Position);
        if (source.isEmpty()) {
            prompter().warning(&window, QCoreApplication::translate("MainWindow", "Error"),
                               QCoreApplication::translate("MainWindow", "Specify a source file first."));
            return;
        }
        const QAbstractButton *big = window.findChild<QAbstractButton *>(QStringLiteral("radioButtonEndianBig"));
        const bool bigEndian = big && big->isChecked();
        DlgLayoutFinder dialog(source, bigEndian, &window);
        // A hex view selection is offered only when that view shows the file to be scanned;
        // offsets from another file would mean nothing here. Comparing QFileInfo objects rather
        // than strings lets two spellings of one location match.
        if (const auto *workspace = window.findChild<CWorkspace *>(QStringLiteral("workspace"))) {
            const CHexView *hex = workspace->hexDock()->view();
            if (hex->hasSelection() && QFileInfo(hex->fileName()) == QFileInfo(source))
                dialog.setSelection(hex->selectionStart(), hex->selectionLength());
        }
        // The applier may run several times, as the dialog stays open after applying. It holds the
        // source and byte order by value, so each run uses those of the scan, while the slots'
        // paths are looked up afresh.
        dialog.setApplier([&window, source, bigEndian](const DlgLayoutFinder::Choice &choice, QString *error) {
            // What was found lies in the scanned file; with several sources
            // each part must be read from that same file.
            const ParameterList &current = window.parameterList();
            const auto sameFile = [&](SourceSlot slot) {
                return QFileInfo(current.sourcePathFor(slot)) == QFileInfo(source);
            };
            // Returns false in each case, so a caller can hand its result straight back. A slot
            // without a path gets its own wording, because there is no other file name to show.
            const auto wrongFile = [&](SourceSlot slot, const char *part) {
                const QString other = current.sourcePathFor(slot);
                const QString what = QCoreApplication::translate("DlgLayoutFinder", part);
                if (error)
                    *error = other.isEmpty()
                                 ? QCoreApplication::translate("DlgLayoutFinder",
                                                               "The %1 lie in %2, but the panel has no source for them.")
                                       .arg(what, QFileInfo(source).fileName())
                                 : QCoreApplication::translate("DlgLayoutFinder",
                                                               "The %1 lie in %2, but the panel reads them from %3.")
                                       .arg(what, QFileInfo(source).fileName(), QFileInfo(other).fileName());
                return false;
            };
            // Only the parts present in the choice are checked. An index stream applied alone does
            // not care where the positions are read from, and the attributes are checked slot by
            // slot.
            if (choice.vertices && !sameFile(SourceSlot::Position))
                return wrongFile(SourceSlot::Position, QT_TRANSLATE_NOOP("DlgLayoutFinder", "positions"));
            if (choice.indices && !sameFile(SourceSlot::PolygonVertexIndex))
                return wrongFile(SourceSlot::PolygonVertexIndex,
                                 QT_TRANSLATE_NOOP("DlgLayoutFinder", "polygon vertex indices"));
            for (const find::AttributeSuggestion &a : choice.attributes) {
                const bool normal = a.role == find::AttributeRole::Normal;
                if (!sameFile(normal ? SourceSlot::Normal : SourceSlot::Texcoord))
                    return wrongFile(normal ? SourceSlot::Normal : SourceSlot::Texcoord,
                                     normal ? QT_TRANSLATE_NOOP("DlgLayoutFinder", "normals")
                                            : QT_TRANSLATE_NOOP("DlgLayoutFinder", "texcoords"));
            }
            return applyLayoutToPanel(&window, choice, bigEndian, error);
        });
        // exec() blocks until the dialog closes, which keeps the dialog, a local object, alive
        // while its scan and its applier run.
        dialog.exec();
    });
}
