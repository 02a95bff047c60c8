// Auto Bone Generation, as an action group working on the document: it owns
// the action, reads the skin influences of every stored mesh through the
// engine and puts the bones it derives into the list. The bone nodes dialog
// is the window's; the group reaches it through a SkeletonView.
#pragma once

#include "document/layout_document.h"

#include <QObject>

#include <functional>

class CMeshExtractor;
class QAction;
class QWidget;

// What the skeleton tools need from the window beside the document.
struct SkeletonView {
    QWidget *window = nullptr;  // the parent of messages
    // Whether the bone nodes dialog holds a skeleton (it may hold one the
    // list no longer has).
    std::function<bool()> dialogHoldsSkeleton;
    // Unlinks the skeleton from the dialog; with `deleteBones` the list's
    // bones go too.
    std::function<void(bool deleteBones)> resetDialog;
    // Links the list's bones to the dialog again and shows them.
    std::function<void()> showBones;
    std::function<void(const QString &text)> showDigest;
};

class SkeletonActions : public QObject {
    Q_OBJECT
public:
    SkeletonActions(LayoutDocument &document, CMeshExtractor &engine, SkeletonView view, QObject *parent = nullptr);

    // "actionAutoBoneGeneration".
    QList<QAction *> actions() const { return {m_autoBones}; }

    // Derives one bone per blend index the stored meshes use; an existing
    // skeleton is replaced only when the user agrees.
    void generateBones();

private:
    LayoutDocument &m_doc;
    CMeshExtractor &m_engine;
    SkeletonView m_view;
    QAction *m_autoBones = nullptr;  // a child of the group
};
