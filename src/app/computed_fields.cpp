/*
 * Links the panel's spin boxes and the mesh table fields to the document's draft, in both
 * directions. What the user enters goes out through the draft setters, while the document's
 * signals lead back to one refresh that evaluates the draft and updates the boxes, tool tips and
 * table texts. The boxes hold no expressions, so each step looks them up again by field path. A
 * flag shared by the refresh and the table handler stops the widget changes of a refresh from
 * starting another round.
 */
#include "app/computed_fields.h"

#include "document/layout_document.h"
#include "widgets/hex_spin_box.h"
#include "widgets/prompter.h"
#include "widgets/right_clickable_spin_box.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>

#include <climits>

namespace {

const char *kComputedStyle = "QSpinBox { font-style: italic; background-color: #fff2cc; color: #5a4000; }";

QLineEdit *tableEdit(QWidget *parent, const char *name, const QString &placeholder, const QString &tip)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setPlaceholderText(placeholder);
    edit->setToolTip(tip);
    return edit;
}

}  // namespace

// Entries without a box are dropped, and the others get this object as event filter so that it
// sees their context menu requests first. The closing refresh shows what the draft already holds,
// before any signal arrives.
ComputedFieldEditor::ComputedFieldEditor(LayoutDocument &document, QWidget *panel, std::vector<ComputedField> fields,
                                         QComboBox *meshList)
    : QObject(panel), m_doc(document), m_panel(panel)
{
    for (const ComputedField &given : fields) {
        if (!given.box)
            continue;
        Field field;
        field.box = given.box;
        field.target = given.target;
        field.path = given.path;
        m_fields.push_back(field);
        given.box->installEventFilter(this);
    }

    // The mesh table keys, beside the mesh list.
    if (meshList && meshList->parentWidget()) {
        // The three edits are created together or not at all, so the other methods test only
        // m_repeat before using them.
        QWidget *group = meshList->parentWidget();
        auto *row = new QWidget(group);
        row->setObjectName(QStringLiteral("widgetMeshTable"));
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new QLabel(tr("Table:"), row));
        m_repeat = tableEdit(row, "lineEditMeshTableRepeat", tr("Repeat"),
                             tr("How many meshes the panel's mesh stands for (an expression; empty: one)."));
        m_base = tableEdit(row, "lineEditMeshTableBase", tr("Base"),
                           tr("The first entry's base (an expression; empty: 0)."));
        m_next = tableEdit(row, "lineEditMeshTableNext", tr("Next"),
                           tr("The next entry's base from the current base, e.g. base + 0x40 or "
                              "base + u32@(base + 0x20)."));
        layout->addWidget(m_repeat);
        layout->addWidget(m_base);
        layout->addWidget(m_next);
        if (auto *grid = qobject_cast<QGridLayout *>(group->layout())) {
            grid->addWidget(row, grid->rowCount(), 0, 1, std::max(1, grid->columnCount()));
        } else if (auto *box = qobject_cast<QBoxLayout *>(group->layout())) {
            // Places the row right after the list. If the list is not directly in this layout,
            // indexOf gives -1 and the row goes in at 0, the top.
            box->insertWidget(box->indexOf(meshList) + 1, row);
        } else if (group->layout()) {
            group->layout()->addWidget(row);
        }
        for (QLineEdit *edit : {m_repeat, m_base, m_next})
            connect(edit, &QLineEdit::editingFinished, this, &ComputedFieldEditor::applyTable);
    }

    // Any of the three can change a shown value: the expressions themselves, the draft they belong
    // to, or the source bytes they read.
    connect(&m_doc, &LayoutDocument::computedChanged, this, &ComputedFieldEditor::refresh);
    connect(&m_doc, &LayoutDocument::draftChanged, this, &ComputedFieldEditor::refresh);
    connect(&m_doc, &LayoutDocument::sourcesChanged, this, &ComputedFieldEditor::refresh);
    refresh();
}

QString ComputedFieldEditor::pathOf(const QSpinBox *box) const
{
    // A fixed path wins; otherwise the document is asked on each call, so the answer follows the
    // current draft. A box that is not registered gives an empty path.
    for (const Field &f : m_fields)
        if (f.box == box)
            return f.path.isEmpty() ? m_doc.draftFieldPath(f.target) : f.path;
    return QString();
}

QMenu *ComputedFieldEditor::createMenu(QSpinBox *box)
{
    auto *menu = new QMenu(box);
    if (auto *edit = box->findChild<QLineEdit *>()) {
        QMenu *standard = edit->createStandardContextMenu();
        for (QAction *action : standard->actions())
            menu->addAction(action);
        // The copied actions still belong to the standard menu, so it must live as long as the new
        // one; as its child it is deleted along with it.
        standard->setParent(menu);
        menu->addSeparator();
    }
    const QString path = pathOf(box);
    QAction *expression = menu->addAction(tr("Expression..."));
    expression->setObjectName(QStringLiteral("actionFieldExpression"));
    connect(expression, &QAction::triggered, this, [this, box] { editExpression(box); });
    if (m_doc.draftComputed().expression(path)) {
        QAction *remove = menu->addAction(tr("Remove Expression"));
        remove->setObjectName(QStringLiteral("actionFieldExpressionRemove"));
        connect(remove, &QAction::triggered, this, [this, path] { m_doc.setDraftExpression(path, QString()); });
    }
    return menu;
}

void ComputedFieldEditor::editExpression(QSpinBox *box)
{
    const QString path = pathOf(box);
    // No path means there is nothing to attach an expression to, so no question is asked.
    if (path.isEmpty())
        return;
    const QString *current = m_doc.draftComputed().expression(path);
    bool ok = false;
    const QString text = prompter().getText(
        m_panel, tr("Expression"),
        tr("Expression of %1 (empty: a plain number). Reads: u8@A ... i32@A, u32be@A; names: other fields, "
           "index, base, size.")
            .arg(path),
        current ? *current : QString(), &ok);
    // Cancel changes nothing, whereas accepting an empty text goes on to the document and leaves a
    // plain number.
    if (!ok)
        return;
    QString why;
    if (!m_doc.setDraftExpression(path, text, &why))
        prompter().warning(m_panel, tr("Error"), why);
}

bool ComputedFieldEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ContextMenu) {
        auto *box = qobject_cast<QSpinBox *>(watched);
        auto *menuEvent = static_cast<QContextMenuEvent *>(event);
        // Over the arrows the right-click resets the field, as before.
        if (box && spinBoxMenuPositionInText(menuEvent->pos(), box->findChild<QLineEdit *>())) {
            QMenu *menu = createMenu(box);
            // popup() returns at once, so the menu has to delete itself on closing. Returning true
            // then keeps the box from handling the same event.
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(menuEvent->globalPos());
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void ComputedFieldEditor::applyTable()
{
    // Skipped while a refresh is writing the fields, as their texts are then only partly updated.
    // The three keys are handed over together, whichever field was edited.
    if (m_refreshing || !m_repeat)
        return;
    QString why;
    if (!m_doc.setDraftTable(m_repeat->text(), m_base->text(), m_next->text(), &why)) {
        prompter().warning(m_panel, tr("Error"), why);
        // Puts the stored keys back after a refusal, except in a field that has the focus, which
        // keeps its text for correction.
        refresh();
    }
}

void ComputedFieldEditor::refresh()
{
    if (m_refreshing)
        return;
    // Setting a box's value below can send signals that lead back here; the flag makes such nested
    // calls return at once.
    m_refreshing = true;
    std::vector<std::pair<QString, qint64>> values;
    QString why;
    const bool evaluated = m_doc.evaluateDraft(values, &why);
    const MeshParamSet &computed = m_doc.draftComputed();
    for (Field &f : m_fields) {
        if (!f.box)
            continue;
        const QString path = f.path.isEmpty() ? m_doc.draftFieldPath(f.target) : f.path;
        const QString *expression = computed.expression(path);
        // The mark is kept on the box itself, so the steps for turning computed or plain run only
        // when the state changes.
        const bool wasComputed = f.box->property("computed").toBool();
        if (!expression) {
            // Gives back editing, look and tool tip. The number is left alone, so the last
            // computed value stays as the plain one.
            if (wasComputed) {
                f.box->setProperty("computed", false);
                f.box->setReadOnly(false);
                f.box->setStyleSheet(QString());
                f.box->setToolTip(f.toolTip);
            }
            continue;
        }
        // The field's own tool tip is saved only on this change. Saving it on each refresh would
        // pick up the composed tip and make it grow every time.
        if (!wasComputed) {
            f.toolTip = f.box->toolTip();
            f.box->setProperty("computed", true);
            f.box->setReadOnly(true);
            f.box->setStyleSheet(QLatin1String(kComputedStyle));
        }
        QString tip = tr("Computed: %1").arg(*expression);
        for (const auto &value : values) {
            if (value.first.compare(path, Qt::CaseInsensitive) != 0)
                continue;
            tip += QStringLiteral(" = %1").arg(value.second);
            const auto *address = qobject_cast<const CHexSpinBox *>(f.box.data());
            // An address box has its own 64-bit limits, which the int range of a plain spin box
            // could not express.
            const qint64 lowest = address ? address->minimum64() : f.box->minimum();
            const qint64 highest = address ? address->maximum64() : f.box->maximum();
            // A value outside the limits appears only in the tip: with a range of 0 to 100 and a
            // result of 150, the tip ends in "= 150" and the box keeps its number. An equal value
            // is not set again.
            if (value.second >= lowest && value.second <= highest && value.second != fieldValue64(f.box))
                setFieldValue64(f.box, value.second);
        }
        if (!evaluated)
            tip += QLatin1Char('\n') + why;
        // For the expression "base + 4" with a base of 16, the untranslated tip reads "Computed:
        // base + 4 = 20", with the field's own tip on the next line.
        f.box->setToolTip(tip + QLatin1Char('\n') + f.toolTip);
    }
    if (m_repeat) {
        for (auto [edit, text] : {std::pair<QLineEdit *, QString>{m_repeat, computed.Repeat},
                                  {m_base, computed.Base},
                                  {m_next, computed.Next}})
            if (!edit->hasFocus() && edit->text() != text)
                edit->setText(text);
    }
    m_refreshing = false;
}
