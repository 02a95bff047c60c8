// The window's arrangement: the live 3D preview is the central widget; the
// parameter panel is a dock of sections one column wide that scrolls only
// vertically (a click on a section's title folds it); the listing, the
// digest and the hex view are docks that can be tabbed, moved, floated and
// closed. View shows and hides each dock and resets the layout. The layout
// and the window's geometry are saved at quit and restored at start, always
// inside the available area of a screen, frame included.
#include "app/mainwindow.h"

#include "app/panel_binder.h"
#include "app/screen_fit.h"
#include "app/viewer_launcher.h"
#include "ui_mainwindow.h"
#include "widgets/prompter.h"
#include "workspace/hex_view.h"
#include "workspace/layout_finder_dialog.h"
#include "workspace/workspace.h"
#include "workspace/workspace_docks.h"

#include <QDockWidget>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QStyle>
#include <QTextBlock>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

#include <iterator>

namespace {

constexpr const char *kWindowStateKey = "windowState";
constexpr const char *kWindowGeometryKey = "windowGeometry";
constexpr int kLayoutVersion = 2;

// A click on a section's title folds the section to its title or unfolds it.
class SectionFolder : public QObject {
public:
    using QObject::QObject;

    static void install(QGroupBox *group)
    {
        group->installEventFilter(new SectionFolder(group));
        group->setToolTip(QCoreApplication::translate("MainWindow", "Click the title to fold or unfold this section."));
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only a press is looked at: the filter also sees the events of the
        // group's destruction, when it is no longer a QGroupBox.
        if (event->type() != QEvent::MouseButtonPress)
            return false;
        auto *group = static_cast<QGroupBox *>(watched);
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton || mouse->pos().y() > group->fontMetrics().height() + 4)
            return false;
        fold(group, !m_folded);
        return true;
    }

private:
    void fold(QGroupBox *group, bool folded)
    {
        m_folded = folded;
        if (folded) {
            m_shown.clear();
            for (QWidget *child : group->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
                if (child->isVisibleTo(group)) {
                    m_shown.append(child);
                    child->hide();
                }
            group->setMaximumHeight(group->fontMetrics().height() + 12);
        } else {
            for (QWidget *child : m_shown)
                if (child)
                    child->show();
            m_shown.clear();
            group->setMaximumHeight(QWIDGETSIZE_MAX);
        }
    }

    bool m_folded = false;
    QList<QPointer<QWidget>> m_shown;
};

QDockWidget *makeDock(QMainWindow *window, const QString &title, const char *objectName, QWidget *body)
{
    auto *dock = new QDockWidget(title, window);
    dock->setObjectName(QLatin1String(objectName));
    dock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                      QDockWidget::DockWidgetFloatable);
    dock->setWidget(body);
    return dock;
}

// A bottom dock's body that can be squeezed below its own minimum height (a
// small screen, a large font): it scrolls rather than take the room of the
// preview and the panel.
QScrollArea *squeezable(QWidget *body, const char *objectName)
{
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QLatin1String(objectName));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(body);
    return scroll;
}

QHBoxLayout *buttonRow(std::initializer_list<QWidget *> widgets)
{
    auto *row = new QHBoxLayout;
    for (QWidget *w : widgets)
        row->addWidget(w);
    return row;
}

}  // namespace

void MainWindow::reflowPanel()
{
    // The vertex attributes in four columns (switch, address, stride, type);
    // the option boxes below the rows instead of beside them.
    QGroupBox *group = ui->groupBoxVertexAttributes;
    const QMargins margins = group->layout()->contentsMargins();
    delete group->layout();
    auto *grid = new QGridLayout(group);
    grid->setObjectName(QStringLiteral("gridLayout_groupBoxVertexAttributes"));
    grid->setContentsMargins(margins);
    int r = 0;
    grid->addWidget(ui->labelVertexCount, r, 0);
    grid->addWidget(ui->spinBoxVertexCount, r, 1);
    grid->addWidget(ui->pushButtonCalculatedVertexCount, r, 2, 1, 2);
    ++r;
    grid->addWidget(ui->radioButtonAbsoluteAddress, r, 0);
    grid->addWidget(ui->radioButtonRelativeAddress, r, 1);
    grid->addWidget(ui->spinBoxRelativeAddress, r, 2, 1, 2);
    ++r;
    grid->addWidget(ui->checkBoxSameStride, r, 0);
    grid->addWidget(ui->labelSharedStride, r, 1);
    grid->addWidget(ui->spinBoxSameStride, r, 2, 1, 2);
    ++r;
    grid->addWidget(ui->checkBoxSameType, r, 0);
    grid->addWidget(ui->labelSharedType, r, 1);
    grid->addWidget(ui->comboBoxSameType, r, 2, 1, 2);
    ++r;
    grid->addWidget(ui->labelHeaderAddress, r, 1);
    grid->addWidget(ui->labelHeaderStride, r, 2);
    grid->addWidget(ui->labelHeaderType, r, 3);
    ++r;
    const struct {
        QWidget *check, *address, *stride, *type;
    } rows[] = {
        {ui->checkBoxPositions, ui->spinBoxPositionAddress, ui->spinBoxPositionStride, ui->comboBoxPositionType},
        {ui->checkBoxNormals, ui->spinBoxNormalAddress, ui->spinBoxNormalStride, ui->comboBoxNormalType},
        {ui->checkBoxTexcoords, ui->spinBoxTexcoordAddress, ui->spinBoxTexcoordStride, ui->comboBoxTexcoordType},
        {ui->checkBoxTangents, ui->spinBoxTangentAddress, ui->spinBoxTangentStride, ui->comboBoxTangentType},
        {ui->checkBoxBinormals, ui->spinBoxBinormalAddress, ui->spinBoxBinormalStride, ui->comboBoxBinormalType},
        {ui->checkBoxColors, ui->spinBoxColorAddress, ui->spinBoxColorStride, ui->comboBoxColorType},
    };
    for (const auto &row : rows) {
        grid->addWidget(row.check, r, 0);
        grid->addWidget(row.address, r, 1);
        grid->addWidget(row.stride, r, 2);
        grid->addWidget(row.type, r, 3);
        ++r;
    }
    grid->addWidget(ui->labelUnitFactor, r, 0);
    grid->addWidget(ui->comboBoxUnitFactor, r, 1);
    grid->addWidget(ui->checkBoxFlipUV, r, 2, 1, 2);
    ++r;
    grid->addWidget(ui->labelUVSets, r, 0);
    grid->addWidget(ui->comboBoxUVSets, r, 1, 1, 3);
    ++r;
    grid->addLayout(buttonRow({ui->pushButtonUVSetAdd, ui->pushButtonUVSetLoad, ui->pushButtonUVSetEdit,
                               ui->pushButtonUVSetDelete}),
                    r++, 0, 1, 4);
    // How the attribute rows' values meet the polygons (the binder's box).
    if (QGroupBox *mapping = m_binder->mappingBox())
        grid->addWidget(mapping, r++, 0, 1, 4);
    grid->addWidget(ui->groupBoxTBNStorage, r, 0, 1, 2);
    grid->addWidget(ui->groupBoxColorOptions, r++, 2, 1, 2);
    grid->addWidget(ui->groupBoxBoundingBox, r, 0, 1, 2);
    grid->addWidget(ui->groupBoxInvertAxis, r++, 2, 1, 2);
    for (QWidget *w : {static_cast<QWidget *>(ui->groupBoxTranslations), static_cast<QWidget *>(ui->groupBoxRotations),
                       static_cast<QWidget *>(ui->groupBoxScalings), static_cast<QWidget *>(ui->groupBoxSkinningInfo)})
        grid->addWidget(w, r++, 0, 1, 4);
    // Skinning: the bone count and its switches above the two rows.
    {
        QGroupBox *options = ui->groupBoxSkinningInfoOptions;
        const QMargins inner = options->layout()->contentsMargins();
        delete options->layout();
        auto *skin = new QGridLayout(options);
        skin->setObjectName(QStringLiteral("gridLayout_groupBoxSkinningInfoOptions"));
        skin->setContentsMargins(inner);
        skin->addWidget(ui->labelPerVertexBoneCount, 0, 0);
        skin->addWidget(ui->spinBoxPerVertexBoneCount, 0, 1);
        skin->addWidget(ui->checkBoxImplicitWeight, 0, 2, 1, 2);
        skin->addWidget(ui->checkBoxIsBlendInfoAddressRelative, 1, 0, 1, 4);
        skin->addWidget(ui->labelBlendWeight, 2, 0);
        skin->addWidget(ui->spinBoxBlendWeightAddress, 2, 1);
        skin->addWidget(ui->spinBoxBlendWeightStride, 2, 2);
        skin->addWidget(ui->comboBoxBlendWeightType, 2, 3);
        skin->addWidget(ui->labelBlendIndex, 3, 0);
        skin->addWidget(ui->spinBoxBlendIndexAddress, 3, 1);
        skin->addWidget(ui->spinBoxBlendIndexStride, 3, 2);
        skin->addWidget(ui->comboBoxBlendIndexType, 3, 3);
        skin->addWidget(ui->groupBoxMappingBoneIndices, 4, 0, 1, 4);

        // The bone index mapping: the switch above the stream's fields.
        QGroupBox *mapping = ui->groupBoxMappingBoneIndices;
        const QMargins mappingMargins = mapping->layout()->contentsMargins();
        delete mapping->layout();
        auto *map = new QGridLayout(mapping);
        map->setContentsMargins(mappingMargins);
        map->addWidget(ui->checkBoxUseUserDefinedIndices, 0, 0);
        map->addWidget(ui->stackedWidgetDataSource, 1, 0);
        QWidget *page = ui->pageMappingBoneIndexRec;
        const QMargins pageMargins = page->layout()->contentsMargins();
        delete page->layout();
        auto *fields = new QGridLayout(page);
        fields->setContentsMargins(pageMargins);
        fields->addWidget(ui->labelMappingBoneIndexCount, 0, 0);
        fields->addWidget(ui->spinBoxMappingBoneIndexCount, 0, 1);
        fields->addWidget(ui->labelMappingBoneIndexAddress, 1, 0);
        fields->addWidget(ui->spinBoxMappingBoneIndexAddress, 1, 1);
        fields->addWidget(ui->comboBoxMappingBoneIndexType, 1, 2);
    }
    // The listing above two rows of print buttons, so that the dock stays low.
    {
        QGroupBox *prints = ui->groupBoxDataInterpretation;
        const QMargins printMargins = prints->layout()->contentsMargins();
        delete prints->layout();
        auto *printGrid = new QGridLayout(prints);
        printGrid->setContentsMargins(printMargins);
        printGrid->addWidget(ui->plainTextEditDataInterpretation, 0, 0, 1, 5);
        QWidget *buttons[] = {ui->pushButtonPrintPositions,     ui->pushButtonPrintNormals,
                              ui->pushButtonPrintTantgents,     ui->pushButtonPrintBinormals,
                              ui->pushButtonPrintTexcoords,     ui->pushButtonPrintColors,
                              ui->pushButtonPrintBlendWeights,  ui->pushButtonPrintBlendIndices,
                              ui->pushButtonPrintVertexIndices, ui->checkBoxReferenceFromList};
        for (int i = 0; i < int(std::size(buttons)); ++i)
            printGrid->addWidget(buttons[i], 1 + i / 5, i % 5);
        printGrid->setRowStretch(0, 1);
        const int line = ui->plainTextEditDataInterpretation->fontMetrics().lineSpacing();
        ui->plainTextEditDataInterpretation->setMinimumHeight(line * 4);
    }
    grid->addWidget(ui->labelVertexParamSets, r, 0);
    grid->addWidget(ui->comboBoxVertexParamSets, r++, 1, 1, 3);
    grid->addLayout(buttonRow({ui->pushButtonVertexParamSetAdd, ui->pushButtonVertexParamSetLoad,
                               ui->pushButtonVertexParamSetUpdate, ui->pushButtonVertexParamSetDelete}),
                    r++, 0, 1, 4);
}

void MainWindow::arrangeWindow()
{
    reflowPanel();
    setDockNestingEnabled(true);
    setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowNestedDocks | QMainWindow::AllowTabbedDocks);

    // The panel: the form's sections in one column.
    QWidget *form = takeCentralWidget();
    auto *column = new QWidget;
    column->setObjectName(QStringLiteral("widgetPanelColumn"));
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(4, 4, 4, 4);
    columnLayout->setSpacing(6);
    for (QGroupBox *group : {ui->groupBoxParameterList, ui->groupBoxVertexAttributes, ui->groupBoxPolygonAttributes,
                             ui->groupBoxMaterials, ui->groupBoxSkeleton, ui->groupBoxEndianness,
                             ui->groupBoxPreview, ui->groupBoxResetPanel}) {
        columnLayout->addWidget(group);
        SectionFolder::install(group);
    }
    columnLayout->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("scrollAreaPanel"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(column);
    // One column wide: the scroll area takes the column's width and its
    // vertical scroll bar, never a horizontal one.
    scroll->setMinimumWidth(column->sizeHint().width() + scroll->verticalScrollBar()->sizeHint().width() +
                            2 * scroll->frameWidth());
    QDockWidget *panel = makeDock(this, tr("Parameters"), "dockWidgetPanel", scroll);

    // The listing with its print buttons, and the digest.
    QDockWidget *listing = makeDock(this, tr("Listing"), "dockWidgetListing",
                                    squeezable(ui->groupBoxDataInterpretation, "scrollAreaListing"));
    auto *digestBody = new QWidget;
    auto *digestLayout = new QVBoxLayout(digestBody);
    digestLayout->setContentsMargins(2, 2, 2, 2);
    digestLayout->addWidget(ui->plainTextEditDigest);
    ui->labelDigest->hide();
    QDockWidget *digest = makeDock(this, tr("Digest"), "dockWidgetDigest", digestBody);
    ui->plainTextEditDigest->setMinimumHeight(ui->plainTextEditDigest->fontMetrics().lineSpacing() * 3);
    form->deleteLater();

    // The 3D preview in the centre; its dock only lends it its tool bar and view.
    CPreviewDock *preview = m_workspace->previewDock();
    QWidget *previewBody = preview->widget();
    setCentralWidget(previewBody);
    preview->hide();
    CHexDock *hex = m_workspace->hexDock();
    hex->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                     QDockWidget::DockWidgetFloatable);
    hex->setWidget(squeezable(hex->widget(), "scrollAreaHexView"));

    // The bottom docks run under the panel too, so that the window is never
    // wider than the panel beside the preview, or the widest bottom dock.
    setCorner(Qt::BottomLeftCorner, Qt::BottomDockWidgetArea);
    setCorner(Qt::BottomRightCorner, Qt::BottomDockWidgetArea);
    addDockWidget(Qt::LeftDockWidgetArea, panel);
    addDockWidget(Qt::BottomDockWidgetArea, listing);
    addDockWidget(Qt::BottomDockWidgetArea, hex);
    addDockWidget(Qt::BottomDockWidgetArea, digest);
    // Listing and hex view side by side where the screen has room for both,
    // otherwise tabbed; the digest is a tab beside the hex view.
    const QScreen *primary = QGuiApplication::primaryScreen();
    const int screenWidth = primary ? primary->availableGeometry().width() : 0;
    const auto contentsWidth = [](const QDockWidget *dock) {
        const auto *area = qobject_cast<const QScrollArea *>(dock->widget());
        return (area && area->widget() ? area->widget() : dock->widget())->minimumSizeHint().width();
    };
    if (screenWidth >= contentsWidth(listing) + contentsWidth(hex) + 48) {
        splitDockWidget(listing, hex, Qt::Horizontal);
    } else {
        tabifyDockWidget(listing, hex);
    }
    tabifyDockWidget(hex, digest);
    hex->raise();
    listing->raise();
    m_docks = {panel, listing, hex, digest};

    // View: each dock, then Reset Layout.
    QMenu *view = new QMenu(tr("View"), this);
    view->setObjectName(QStringLiteral("menuView"));
    for (QDockWidget *dock : m_docks)
        view->addAction(dock->toggleViewAction());
    view->addSeparator();
    QAction *reset = view->addAction(tr("Reset Layout"));
    reset->setObjectName(QStringLiteral("actionResetLayout"));
    connect(reset, &QAction::triggered, this, &MainWindow::resetLayout);
    menuBar()->insertMenu(ui->menuTools->menuAction(), view);

    m_defaultState = saveState(kLayoutVersion);
    // The first size: the panel's column, a preview of a useful size and the
    // bottom docks, within the screen.
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
    const QSize wanted(scroll->minimumWidth() + 720, 900);
    resize(wanted.boundedTo(available.size() - QSize(16, 48)));
    m_defaultSize = size();
    applyDefaultDockSizes();
    restoreLayout();
}

void MainWindow::applyDefaultDockSizes()
{
    // The bottom docks take about a third of the height, or what their
    // contents need without scrolling, but never more than two fifths: on a
    // small screen the preview and the panel keep the rest. The panel takes
    // its column's width; the preview gets the rest.
    int contents = 0;
    for (QDockWidget *dock : {m_docks[1], m_docks[2]})
        if (const auto *area = qobject_cast<const QScrollArea *>(dock->widget()); area && area->widget())
            contents = std::max(contents, area->widget()->minimumSizeHint().height());
    const int bottom = std::min(std::max(height() / 3, contents), height() * 2 / 5);
    resizeDocks({m_docks[1], m_docks[2]}, {bottom, bottom}, Qt::Vertical);
    resizeDocks({m_docks[0]}, {m_docks[0]->minimumSizeHint().width()}, Qt::Horizontal);
}

void MainWindow::resetLayout()
{
    for (QDockWidget *dock : m_docks) {
        dock->setFloating(false);
        dock->show();
    }
    restoreState(m_defaultState, kLayoutVersion);
    showNormal();
    resize(m_defaultSize);
    applyDefaultDockSizes();
}

void MainWindow::saveLayout() const
{
    QSettings ini(viewerSettingsWritePath(m_appFolder), QSettings::IniFormat);
    ini.setValue(QLatin1String(kWindowStateKey), saveState(kLayoutVersion));
    ini.setValue(QLatin1String(kWindowGeometryKey), saveGeometry());
    ini.sync();
}

void MainWindow::restoreLayout()
{
    const QString path = viewerSettingsReadPath(m_appFolder);
    if (QFileInfo::exists(path)) {
        const QSettings ini(path, QSettings::IniFormat);
        const QByteArray geometry = ini.value(QLatin1String(kWindowGeometryKey)).toByteArray();
        if (!geometry.isEmpty())
            restoreGeometry(geometry);
        const QByteArray state = ini.value(QLatin1String(kWindowStateKey)).toByteArray();
        if (!state.isEmpty())
            restoreState(state, kLayoutVersion);
    }
    keepOnScreen();
}

void MainWindow::keepOnScreen()
{
    // A geometry saved on a larger screen (or another screen layout) is
    // shrunk and moved so that the whole window, frame included, is visible.
    const QScreen *screen = QGuiApplication::screenAt(geometry().center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    QRect frame = frameGeometry();
    const QMargins margins(geometry().left() - frame.left(), geometry().top() - frame.top(),
                           frame.right() - geometry().right(), frame.bottom() - geometry().bottom());
    // Before the window is shown the frame is not known: leave room for a
    // usual title bar and border.
    const QMargins assumed = isVisible() ? margins : QMargins(8, 32, 8, 8);
    frame = geometry().marginsAdded(assumed);
    const QRect kept = windowFrameOnScreen(frame, available);
    if (kept != frame) {
        if (isMaximized() || isFullScreen())
            return;
        const QRect inner = kept.marginsRemoved(assumed);
        resize(inner.size());
        move(kept.topLeft());
    }
    // Floating docks too.
    for (QDockWidget *dock : m_docks)
        if (dock->isFloating()) {
            const QRect k = windowFrameOnScreen(dock->frameGeometry(), available);
            if (k != dock->frameGeometry())
                dock->setGeometry(k.marginsRemoved(assumed));
        }
}

void MainWindow::installFindLayout()
{
    auto *action = new QAction(tr("Find Layout (&F)"), this);
    action->setObjectName(QStringLiteral("actionFindLayout"));
    ui->menuTools->addAction(action);
    connect(m_workspace, &CWorkspace::findLayoutRequested, action, &QAction::trigger);
    connect(action, &QAction::triggered, this, [this] {
        const ParameterList &list = m_doc->list();
        const QString source = list.sourcePathFor(SourceSlot::Position);
        if (source.isEmpty()) {
            prompter().warning(this, tr("Error"), tr("Specify a source file first."));
            return;
        }
        m_binder->sync();
        const bool bigEndian = m_doc->isBigEndian();
        DlgLayoutFinder dialog(source, bigEndian, this);
        // The hex view's selection, when it lies in the file scanned.
        if (m_doc->selectionLength() > 0 && QFileInfo(m_workspace->hexSource()) == QFileInfo(source))
            dialog.setSelection(m_doc->selectionStart(), m_doc->selectionLength());
        dialog.setApplier([this, source, bigEndian](const DlgLayoutFinder::Choice &choice, QString *error) {
            // What was found lies in the scanned file; with several sources
            // each part must be read from that same file.
            const ParameterList &current = m_doc->list();
            const auto sameFile = [&](SourceSlot slot) {
                return QFileInfo(current.sourcePathFor(slot)) == QFileInfo(source);
            };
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
            // A layout the finder filled in is a new mesh, not an edit of the
            // old one: the preview frames it, decoded at once.
            m_workspace->frameNextResult();
            if (!applyLayoutChoice(*m_doc, choice, bigEndian, error))
                return false;
            m_workspace->decodeNow();
            return true;
        });
        dialog.exec();
    });
}

void MainWindow::connectListing()
{
    // A click on a listing line shows the line's bytes and vertex.
    QPlainTextEdit *listing = ui->plainTextEditDataInterpretation;
    listing->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    connect(listing, &QPlainTextEdit::cursorPositionChanged, this, [this, listing] {
        if (listing->textCursor().hasSelection())
            return;
        // Long listings hold several lines per block, split by line
        // separators: the line is the block's first plus the separators
        // before the cursor.
        const QTextCursor cursor = listing->textCursor();
        const QString text = cursor.block().text();
        const int at = std::min(cursor.positionInBlock(), int(text.size()));
        qint64 line = qint64(cursor.blockNumber()) * m_listingLinesPerBlock;
        if (m_listingLinesPerBlock > 1)
            line += std::count(text.constBegin(), text.constBegin() + at, QChar(QChar::LineSeparator));
        m_workspace->showListingLine(line);
    });
}
