/*
 * A dialog that shows the code lists as a tree, with one top-level root per list type and that
 * list's codes as its children. Each item carries a TMyNodeRec in Qt::UserRole. LoadCodeTree
 * builds the tree from CodeLists::Load. The pop-up menu, double-click, Enter and in-place renaming
 * change only the tree and set m_changed, and done() writes every list back through SaveCodes
 * before the window may close. The Quiet guard raises m_quiet while the window changes items
 * itself, so tvCodeEdited treats only the user's own edits as changes. Export and import work on
 * the first root alone.
 */
#include "masterdata/CrtCode.h"

#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "masterdata/CodeLists.h"
#include "masterdata/FieldLimits.h"
#include "masterdata/ModiCode.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// One filter string, shared by the export and import file dialogs.
const QString FileFilter = QStringLiteral("文本文件(TXT) (*.txt)");

// Changes the window makes to node texts are not user edits.
class Quiet {
public:
    explicit Quiet(int& depth) : m_depth(depth) { ++m_depth; }
    ~Quiet() { --m_depth; }
    // Copying is deleted so that no copy can decrement the depth a second time.
    Quiet(const Quiet&) = delete;
    Quiet& operator=(const Quiet&) = delete;

private:
    int& m_depth;
};

} // namespace

TfrmCode::TfrmCode(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("代码维护(在代码树点击右键可进行其维护)"));
    tvCode = new QTreeWidget(this);
    tvCode->setObjectName(QStringLiteral("tvCode"));
    tvCode->setHeaderHidden(true);
    tvCode->setContextMenuPolicy(Qt::CustomContextMenu);
    // An in-place edit starts from the edit key or a click on an already selected item, and only
    // on items that addCode marked as editable.
    tvCode->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    // Lets eventFilter take Enter before the tree acts on it.
    tvCode->installEventFilter(this);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);

    pmCode = new QMenu(this);
    // Each of the three code commands runs N1Click with its MenuTag, and setData stores the same
    // tag on the action.
    N1 = pmCode->addAction(QStringLiteral("新建代码..."), this, [this] { N1Click(NewCode); });
    N2 = pmCode->addAction(QStringLiteral("修改代码..."), this, [this] { N1Click(ModifyCode); });
    N3 = pmCode->addAction(QStringLiteral("删除代码..."), this, [this] { N1Click(DeleteCode); });
    N1->setData(NewCode);
    N2->setData(ModifyCode);
    N3->setData(DeleteCode);
    pmCode->addSeparator();
    N5 = pmCode->addAction(QStringLiteral("导出代码..."), this, &TfrmCode::ExportCodes);
    N6 = pmCode->addAction(QStringLiteral("导入代码..."), this, &TfrmCode::ImportCodes);

    connect(tvCode, &QTreeWidget::customContextMenuRequested, this, &TfrmCode::showMenu);
    connect(tvCode, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* node) { tvCodeClick(node); });
    connect(tvCode, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* node) { tvCodeDblClick(node); });
    connect(tvCode, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* node) { tvCodeChange(node); });
    // itemChanged fires for setText and setData alike, which is why the window wraps its own
    // changes in Quiet.
    connect(tvCode, &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem* node) { tvCodeEdited(node); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tvCode);
    layout->addWidget(StatusBar1);
    resize(320, 420);
}

// Roots are top-level items with no parent, so only children count as code nodes; null gives
// false.
bool TfrmCode::isCodeNode(const QTreeWidgetItem* node) {
    return node && node->parent();
}

// A null item, or one without data, yields an empty record.
TMyNodeRec TfrmCode::nodeRec(const QTreeWidgetItem* node) {
    return node ? node->data(0, Qt::UserRole).value<TMyNodeRec>() : TMyNodeRec();
}

QTreeWidgetItem* TfrmCode::firstRoot() const {
    return tvCode->topLevelItemCount() > 0 ? tvCode->topLevelItem(0) : nullptr;
}

QTreeWidgetItem* TfrmCode::addRoot(int type) {
    // Quiet, because setting data on an item that is already in the tree emits itemChanged.
    Quiet quiet(m_quiet);
    auto* root = new QTreeWidgetItem(tvCode, {CodeLists::TypeCaption(type)});
    // The root keeps its type number as text, and SaveCodes reads it back with toInt.
    root->setData(0, Qt::UserRole, QVariant::fromValue(TMyNodeRec{QString::number(type), {}}));
    root->setIcon(0, style()->standardIcon(QStyle::SP_DirIcon));
    // Without ItemIsEditable, a root's caption cannot be renamed in place.
    root->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return root;
}

QTreeWidgetItem* TfrmCode::addCode(QTreeWidgetItem* root, const QString& name,
                                   const QString& remark) {
    Quiet quiet(m_quiet);
    auto* node = new QTreeWidgetItem(root, {name});
    node->setData(0, Qt::UserRole, QVariant::fromValue(TMyNodeRec{name, remark}));
    node->setIcon(0, style()->standardIcon(QStyle::SP_FileIcon));
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // tvCodeEditing currently gives the same answer as isCodeNode, so every code is editable in
    // place.
    if (tvCodeEditing(node))
        flags |= Qt::ItemIsEditable;
    node->setFlags(flags);
    return node;
}

void TfrmCode::LoadCodeTree(int type) {
    // While the tree is rebuilt, tvCodeChange ignores the current-item changes that clearing and
    // refilling cause.
    m_loaded = false;
    {
        Quiet quiet(m_quiet);
        tvCode->clear();
    }
    QList<int> types;
    // A negative type loads all TypeCount lists. A type at or above TypeCount loads nothing and
    // leaves the tree empty.
    if (type < 0) {
        for (int each = 0; each < CodeLists::TypeCount; ++each)
            types.append(each);
    } else if (type < CodeLists::TypeCount) {
        types.append(type);
    }
    for (int each : types) {
        QTreeWidgetItem* root = addRoot(each);
        // A list that cannot be read shows its root alone.
        const auto codes =
            dmPublic ? CodeLists::Load(*dmPublic, each) : std::optional<QList<CodeLists::Code>>();
        // A failed load gives an empty list, so that root is shown with no children.
        for (const CodeLists::Code& code : codes.value_or(QList<CodeLists::Code>()))
            addCode(root, code.name, code.remark);
    }
    tvCode->expandAll();
    m_loaded = true;
}

// Rebuilds every list from the tree as it stands. The type comes from the root's text, each name
// from the item's caption, the remark from text2, and tree order becomes list order. It returns
// false when there is no database.
bool TfrmCode::SaveCodes() {
    QList<CodeLists::List> lists;
    for (int i = 0; i < tvCode->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* root = tvCode->topLevelItem(i);
        CodeLists::List list{nodeRec(root).text.toInt(), {}};
        for (int j = 0; j < root->childCount(); ++j)
            list.codes.append({root->child(j)->text(0), nodeRec(root->child(j)).text2});
        lists.append(list);
    }
    return dmPublic && CodeLists::Save(*dmPublic, lists);
}

// The name goes into both the caption and the record's text, so that a later refused in-place edit
// restores this name. The status bar then shows the new remark.
void TfrmCode::SetCodeText(QTreeWidgetItem* node, const QString& name, const QString& remark) {
    if (!isCodeNode(node))
        return;
    {
        Quiet quiet(m_quiet);
        node->setText(0, name);
        node->setData(0, Qt::UserRole, QVariant::fromValue(TMyNodeRec{name, remark}));
    }
    StatusBar1->showMessage(remark);
}

// name and remark are in/out parameters: they are filled into the dialog, and they are overwritten
// only when the dialog is accepted.
bool TfrmCode::editCode(QString& name, QString& remark) {
    TfrmModiCode dialog(this);
    dialog.edtCode->setText(name);
    dialog.meRemark->setPlainText(remark);
    if (ModalRunner::exec(dialog) != QDialog::Accepted)
        return false;
    name = dialog.edtCode->text();
    remark = dialog.meRemark->toPlainText();
    return true;
}

void TfrmCode::N1Click(int tag) {
    QTreeWidgetItem* node = tvCode->currentItem();
    switch (tag) {
    case NewCode: {
        // A new code goes to the end of its list, whichever node is selected.
        QTreeWidgetItem* root = node ? (node->parent() ? node->parent() : node) : firstRoot();
        if (!root)
            return;
        QString name;
        QString remark;
        if (!editCode(name, remark))
            return;
        // The tree counts as changed only after the dialog was accepted.
        m_changed = true;
        tvCode->setCurrentItem(addCode(root, name, remark));
        return;
    }
    case ModifyCode: {
        if (!isCodeNode(node))
            return;
        QString name = node->text(0);
        QString remark = nodeRec(node).text2;
        if (!editCode(name, remark))
            return;
        m_changed = true;
        SetCodeText(node, name, remark);
        return;
    }
    case DeleteCode:
        if (!isCodeNode(node))
            return;
        m_changed = true;
        // Deleting the item removes it from its parent, and from the list the next save writes.
        delete node;
        return;
    default:
        return;
    }
}

void TfrmCode::ExportCodes() {
    QFileDialog dialog(this, QStringLiteral("导出代码"), QString(), FileFilter);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Appending is the point of the export, so an existing file is no question.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (ModalRunner::exec(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    QString path = dialog.selectedFiles().first();
    if (path.isEmpty())
        return;
    // "codes" becomes "codes.Txt", while "codes.csv" is kept as it is.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".Txt");
    ExportTo(path);
}

// Only the names of the first root are written, without remarks. With no roots, an empty name list
// is appended.
bool TfrmCode::ExportTo(const QString& path) {
    QStringList names;
    if (const QTreeWidgetItem* root = firstRoot())
        for (int i = 0; i < root->childCount(); ++i)
            names.append(root->child(i)->text(0));
    QString error;
    if (!CodeLists::AppendNames(path, names, &error)) {
        Prompt::error(error, QStringLiteral("错误"));
        return false;
    }
    return true;
}

void TfrmCode::ImportCodes() {
    QFileDialog dialog(this, QStringLiteral("导入代码"), QString(), FileFilter);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (ModalRunner::exec(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().first();
    if (!path.isEmpty())
        ImportFrom(path);
}

// Order matters here: the whole file is read, and every name is checked against NameLimit, before
// anything changes. The first name that is too long stops the import and leaves the tree as it
// was.
bool TfrmCode::ImportFrom(const QString& path) {
    QTreeWidgetItem* root = firstRoot();
    if (!root)
        return false;
    QString error;
    const auto names = CodeLists::ReadNames(path, &error);
    if (!names) {
        Prompt::warning(QStringLiteral("文件读取失败，代码未改变：") + error);
        return false;
    }
    for (const QString& name : *names)
        if (!FieldLimits::Fits(name, CodeLists::NameLimit, QStringLiteral("代码名称：")))
            return false;
    m_changed = true;
    {
        Quiet quiet(m_quiet);
        // Every root but the first is removed, so the next SaveCodes writes only that first list.
        while (tvCode->topLevelItemCount() > 1)
            delete tvCode->topLevelItem(1);
        // takeChildren detaches the codes, and qDeleteAll then frees them.
        qDeleteAll(root->takeChildren());
    }
    // Imported codes have empty remarks.
    for (const QString& name : *names)
        addCode(root, name, QString());
    root->setExpanded(true);
    return true;
}

// Accept, reject and the close button all arrive here. m_changed is cleared only after a
// successful save.
void TfrmCode::done(int result) {
    if (m_changed) {
        if (!SaveCodes()) {
            Prompt::warning(QStringLiteral("代码保存失败，原有代码未改变!"));
            // Returning without QDialog::done keeps the window open with its edits.
            return;
        }
        m_changed = false;
    }
    QDialog::done(result);
}

void TfrmCode::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance restoring a minimized
    // window, so FormShow runs only for the program's own show() calls. FormShow also clears
    // m_changed.
    if (!event->spontaneous())
        FormShow();
}

void TfrmCode::FormShow() {
    QPalette palette = tvCode->palette();
    palette.setColor(QPalette::Base, QColor(245, 245, 196));
    tvCode->setPalette(palette);
    m_changed = false;
}

// Returning true consumes Enter, so the tree does not act on it as well. On a root, the key is
// still consumed even though N1Click then does nothing.
bool TfrmCode::eventFilter(QObject* watched, QEvent* event) {
    // Enter opens the code dialog (while a caption is edited in place, the
    // editor has the keys, not the tree).
    if (watched == tvCode && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            N1Click(ModifyCode);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// "New" stays visible at all times; "Modify" and "Delete" are shown only when a code is the item.
void TfrmCode::tvCodeClick(QTreeWidgetItem* node) {
    const bool code = isCodeNode(node);
    N2->setVisible(code);
    N3->setVisible(code);
}

void TfrmCode::tvCodeDblClick(QTreeWidgetItem* node) {
    if (!isCodeNode(node))
        return;
    tvCode->setCurrentItem(node);
    N1Click(ModifyCode);
}

void TfrmCode::tvCodeChange(QTreeWidgetItem* node) {
    // The status bar shows the current code's remark, or is empty for a root.
    if (m_loaded)
        StatusBar1->showMessage(isCodeNode(node) ? nodeRec(node).text2 : QString());
}

bool TfrmCode::tvCodeEditing(const QTreeWidgetItem* node) const {
    return isCodeNode(node);
}

// The guard order matters. Changes the window makes itself are skipped, and so are data-only
// changes where the caption still equals rec.text. A name that FieldLimits refuses is put back
// under Quiet, so putting it back does not re-enter this method.
void TfrmCode::tvCodeEdited(QTreeWidgetItem* node) {
    if (m_quiet > 0 || !isCodeNode(node))
        return;
    const TMyNodeRec rec = nodeRec(node);
    const QString name = node->text(0);
    if (name == rec.text)
        return;
    if (!FieldLimits::Fits(name, CodeLists::NameLimit, QStringLiteral("代码名称："))) {
        Quiet quiet(m_quiet);
        node->setText(0, rec.text);
        return;
    }
    m_changed = true;
    SetCodeText(node, name, rec.text2);
}

// A right-click on empty space keeps the current item, and the menu's actions are then set for
// that item.
void TfrmCode::showMenu(const QPoint& where) {
    if (QTreeWidgetItem* node = tvCode->itemAt(where))
        tvCode->setCurrentItem(node);
    tvCodeClick(tvCode->currentItem());
    pmCode->popup(tvCode->viewport()->mapToGlobal(where));
}
