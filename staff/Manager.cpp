/*
 * Builds a three-tab staff manager: tab 0 holds the organisation tree beside a stacked editor
 * (organisation form at index 0, person form at index 1), tab 1 the query page and tab 2 the
 * recommendation page. Each tab loads its data only on its first showing, through pageFirstShown
 * and the m_shown flags. Tree items carry their code, kind and a staff-loaded flag in item data
 * roles, and an organisation's staff are read into the tree only when it is expanded. Edits and
 * deletions first go to the StaffStore functions and are mirrored into the tree nodes only after
 * the store reports Done. The query and recommendation pages jump back to a node through
 * SelectOrganisation and SelectPerson.
 */
#include "staff/Manager.h"

#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/widgets/TextInput.h"
#include "staff/EditKeys.h"
#include "staff/IntroPage.h"
#include "staff/StaffQueryPage.h"
#include "staff/StaffStore.h"
#include "staff/StaffTexts.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStyle>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace StaffStore;

namespace {

// Every caption and object name passes through here, so the literals in this source are read as
// UTF-8.
QString S(const char* text) {
    return QString::fromUtf8(text);
}

// The manager box fills its list the first time it drops down.
class ManagerBox : public QComboBox {
public:
    std::function<void()> beforePopup;
    // Whatever beforePopup adds to the list is already there when the base class opens the popup;
    // an empty function is skipped.
    void showPopup() override {
        if (beforePopup)
            beforePopup();
        QComboBox::showPopup();
    }
};

QPushButton* button(const char* name, const char* text) {
    auto* b = new QPushButton(S(text));
    b->setObjectName(S(name));
    return b;
}

// maxLength caps only what can be typed or set into the field; the value is not checked again when
// saved.
QLineEdit* lineEdit(const char* name, int maxLength) {
    auto* edit = new QLineEdit;
    edit->setObjectName(S(name));
    edit->setMaxLength(maxLength);
    return edit;
}

QString memoText(const QPlainTextEdit* memo) {
    return memo->toPlainText();
}

// A null item gives -1, which matches no NodeKind, so checks such as "kindOf(item) != PersonNode"
// also turn away the case where nothing is selected.
int kindOf(const QTreeWidgetItem* item) {
    return item ? item->data(0, TfrmManager::KindRole).toInt() : -1;
}

// A null item gives an empty code.
QString codeOf(const QTreeWidgetItem* item) {
    return item ? item->data(0, TfrmManager::CodeRole).toString() : QString();
}

} // namespace

// m_dm is bound to *dmPublic, so that object must exist before this widget is built. The tabs are
// added in the order 0, 1, 2 that m_shown, SetPage and pageFirstShown use. currentChanged is
// connected only after the tabs are added, so tab 0 being current at the start loads nothing;
// SetPage(0) or a later tab switch does that.
TfrmManager::TfrmManager(QWidget* parent) : QWidget(parent), m_dm(*dmPublic) {
    setWindowTitle(WindowCaption);
    setObjectName(S("frmManager"));
    resize(820, 540);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    PageControl1 = new QTabWidget;
    PageControl1->setObjectName(S("PageControl1"));
    layout->addWidget(PageControl1);
    PageControl1->addTab(buildTreePage(), S("组织数据编辑"));
    m_queryPage = new StaffQueryPage(m_dm);
    PageControl1->addTab(m_queryPage, S("组织信息查询"));
    m_introPage = new IntroPage(m_dm);
    PageControl1->addTab(m_introPage, S("推荐表(&F3)"));
    // The icons are indexed by NodeKind, so m_images[kind] gives each node its image.
    m_images[TopNode] = style()->standardIcon(QStyle::SP_DirHomeIcon);
    m_images[OrgNode] = style()->standardIcon(QStyle::SP_DirIcon);
    m_images[PersonNode] = style()->standardIcon(QStyle::SP_FileIcon);
    connect(PageControl1, &QTabWidget::currentChanged, this, &TfrmManager::pageFirstShown);
    connect(m_queryPage, &StaffQueryPage::organisationChosen, this,
            &TfrmManager::SelectOrganisation);
    connect(m_queryPage, &StaffQueryPage::personChosen, this, &TfrmManager::SelectPerson);
    connect(m_introPage, &IntroPage::personChosen, this, &TfrmManager::SelectPerson);
    addShortcuts();

    // The three lists start on their first entry.
    for (const Grade& grade : LoadGrades(m_dm))
        cbSalary->addItem(grade.text, grade.typeId);
    cbSex->setCurrentIndex(0);
    cbLearn->setCurrentIndex(0);
    cbSalary->setCurrentIndex(cbSalary->count() > 0 ? 0 : -1);
}

TfrmManager::~TfrmManager() = default;

// The event filter on the page lets eventFilter see the page's resizes. plTV becomes a child of
// this page through the layout, which is the widget that eventFilter compares with
// plTV->parentWidget().
QWidget* TfrmManager::buildTreePage() {
    auto* page = new QWidget;
    page->setObjectName(S("TabSheet1"));
    page->installEventFilter(this);
    auto* row = new QHBoxLayout(page);
    plTV = new QWidget;
    plTV->setObjectName(S("plTV"));
    auto* treeBox = new QVBoxLayout(plTV);
    treeBox->setContentsMargins(0, 0, 0, 0);
    treeBox->addWidget(new QLabel(S("公司组织结构图：")));
    tvOrgMan = new QTreeWidget;
    tvOrgMan->setObjectName(S("tvOrgMan"));
    tvOrgMan->setHeaderHidden(true);
    tvOrgMan->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvOrgMan->setContextMenuPolicy(Qt::CustomContextMenu);
    treeBox->addWidget(tvOrgMan);
    row->addWidget(plTV);

    Notebook1 = new QStackedWidget;
    Notebook1->setObjectName(S("Notebook1"));
    Notebook1->addWidget(buildOrgPage());
    Notebook1->addWidget(buildManPage());
    PassEditKeys(Notebook1);
    row->addWidget(Notebook1, 1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(S("PopupMenu1"));
    // Tags 1 to 4 are organisation commands and 5 to 7 are person commands; PreparePopupMenu
    // chooses which are visible by these numbers. A null text marks the separator.
    const struct {
        const char* text;
        int tag;
    } items[] = {
        {"新增一个子组织", 1}, {"新增一个同级组织", 2}, {"修改组织属性", 3}, {"删除该组织", 4},
        {nullptr, 0},          {"新增一个员工", 5},     {"修改员工属性", 6}, {"删除该员工", 7}};
    for (const auto& item : items) {
        if (!item.text) {
            // The separator goes with the organisation commands.
            PopupMenu1->addSeparator()->setData(0);
            continue;
        }
        QAction* action = PopupMenu1->addAction(S(item.text));
        action->setData(item.tag);
        // The tag is captured by value, so each action calls N1Click with its own number.
        connect(action, &QAction::triggered, this, [this, tag = item.tag] { N1Click(tag); });
    }
    connect(PopupMenu1, &QMenu::aboutToShow, this, &TfrmManager::PreparePopupMenu);
    // A right-click first makes the node under the cursor current, so the menu's preparation and
    // commands act on that node. A click on empty space keeps the current node.
    connect(tvOrgMan, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (QTreeWidgetItem* item = tvOrgMan->itemAt(at))
            tvOrgMan->setCurrentItem(item);
        PopupMenu1->popup(tvOrgMan->viewport()->mapToGlobal(at));
    });
    // Expanding an organisation is what reads its staff into the tree; LoadStaffOf reads them only
    // once.
    connect(tvOrgMan, &QTreeWidget::itemExpanded, this, &TfrmManager::LoadStaffOf);
    connect(tvOrgMan, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { showNode(item); });
    return page;
}

// The code and grade fields are disabled: the code comes from the tree node, and bitOrgYesClick
// saves neither field.
QWidget* TfrmManager::buildOrgPage() {
    auto* page = new QWidget;
    page->setObjectName(S("OrgPage"));
    auto* form = new QFormLayout(page);
    edtOrgID = lineEdit("edtOrgID", 50);
    edtOrgID->setEnabled(false);
    edtOrgName = lineEdit("edtOrgName", OrgNameLength);
    edtState = lineEdit("edtState", StaffStore::RemarkLength);
    moRemark = new QPlainTextEdit;
    moRemark->setObjectName(S("moRemark"));
    LimitMemo(moRemark, StaffStore::RemarkLength);
    edtGrd = lineEdit("edtGrd", 10);
    edtGrd->setEnabled(false);
    // The candidate list is read on the first drop-down after showOrganisation or newOrganisation
    // reset m_managerListFilled, not on every opening.
    auto* box = new ManagerBox;
    box->beforePopup = [this] { FillManagerList(); };
    cboxManger = box;
    cboxManger->setObjectName(S("cboxManger"));
    form->addRow(S("编号："), edtOrgID);
    form->addRow(S("名称："), edtOrgName);
    form->addRow(S("所在地："), edtState);
    form->addRow(S("备注："), moRemark);
    form->addRow(S("级别："), edtGrd);
    form->addRow(S("负责人："), cboxManger);
    auto* buttons = new QHBoxLayout;
    bitOrgYes = button("bitOrgYes", "确定(&O)");
    bitOrgAdd = button("bitOrgAdd", "新加(&A)");
    bitOrgDel = button("bitOrgDel", "删除(&D)");
    for (QPushButton* b : {bitOrgYes, bitOrgAdd, bitOrgDel})
        buttons->addWidget(b);
    form->addRow(buttons);
    connect(bitOrgYes, &QPushButton::clicked, this, &TfrmManager::bitOrgYesClick);
    connect(bitOrgAdd, &QPushButton::clicked, this, &TfrmManager::bitOrgAddClick);
    connect(bitOrgDel, &QPushButton::clicked, this, &TfrmManager::bitOrgDelClick);
    return page;
}

// The age 21 and the first entries of the lists are the values newPerson uses as defaults until a
// person has been shown; after that it takes whatever values the form holds.
QWidget* TfrmManager::buildManPage() {
    auto* page = new QWidget;
    page->setObjectName(S("ManPage"));
    auto* form = new QFormLayout(page);
    edtManID = lineEdit("edtManID", ShortTextLength);
    edtManOrg = lineEdit("edtManOrg", OrgNameLength);
    edtManOrg->setEnabled(false);
    edtName = lineEdit("edtName", NameLength);
    seAge = new QSpinBox;
    seAge->setObjectName(S("seAge"));
    seAge->setRange(0, 150);
    seAge->setValue(21);
    cbSex = new QComboBox;
    cbSex->setObjectName(S("cbSex"));
    // The index in cbSex and cbLearn is the stored value itself: showPerson sets the index from
    // Sex and Learn, and the save paths store currentIndex.
    cbSex->addItems(SexTexts());
    cbLearn = new QComboBox;
    cbLearn->setObjectName(S("cbLearn"));
    cbLearn->addItems(LearnTexts());
    cbSalary = new QComboBox;
    cbSalary->setObjectName(S("cbSalary"));
    edtCardNo = lineEdit("edtCardNo", ShortTextLength);
    edtAddress = lineEdit("edtAddress", AddressLength);
    edtTel = lineEdit("edtTel", ShortTextLength);
    edtInfo = lineEdit("edtInfo", ShortTextLength);
    mmRemark = new QPlainTextEdit;
    mmRemark->setObjectName(S("mmRemark"));
    LimitMemo(mmRemark, StaffStore::RemarkLength);
    form->addRow(S("编号："), edtManID);
    form->addRow(S("部门："), edtManOrg);
    form->addRow(S("姓名："), edtName);
    form->addRow(S("年龄："), seAge);
    form->addRow(S("性别："), cbSex);
    form->addRow(S("学历："), cbLearn);
    form->addRow(S("工资："), cbSalary);
    form->addRow(S("身份证："), edtCardNo);
    form->addRow(S("所在地："), edtAddress);
    form->addRow(S("联系方式："), edtTel);
    form->addRow(S("重要信息："), edtInfo);
    form->addRow(S("备注："), mmRemark);
    auto* buttons = new QHBoxLayout;
    bitManYes = button("bitManYes", "确定(&W)");
    bitManAdd = button("bitManAdd", "新加(&A)");
    bitManDel = button("bitManDel", "删除(&D)");
    for (QPushButton* b : {bitManYes, bitManAdd, bitManDel})
        buttons->addWidget(b);
    form->addRow(buttons);
    connect(bitManYes, &QPushButton::clicked, this, &TfrmManager::bitManYesClick);
    connect(bitManAdd, &QPushButton::clicked, this, &TfrmManager::bitManAddClick);
    connect(bitManDel, &QPushButton::clicked, this, &TfrmManager::bitManDelClick);
    return page;
}

// WidgetWithChildrenShortcut makes these keys work only while focus is inside this widget. Key_F1
// + page gives Ctrl+F1, Ctrl+F2 and Ctrl+F3 for pages 0, 1 and 2.
void TfrmManager::addShortcuts() {
    const auto shortcut = [this](const QKeySequence& keys, std::function<void()> run) {
        auto* action = new QAction(this);
        action->setShortcut(keys);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(action, &QAction::triggered, this, std::move(run));
        addAction(action);
    };
    for (int page = 0; page < 3; ++page)
        shortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_F1 + page)),
                 [this, page] { SetPage(page); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_W), [this] { pressEditButton(0); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_A), [this] { pressEditButton(1); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_D), [this] { pressEditButton(2); });
}

// Works only on the tree tab. The form on top of Notebook1 decides which trio is used, and which
// selects its Yes (0), Add (1) or Delete (2) button. click() emits clicked, so the shortcut
// follows the same path as a mouse click.
void TfrmManager::pressEditButton(int which) {
    if (PageControl1->currentIndex() != 0)
        return;
    const bool person = Notebook1->currentIndex() == 1;
    QPushButton* const org[] = {bitOrgYes, bitOrgAdd, bitOrgDel};
    QPushButton* const man[] = {bitManYes, bitManAdd, bitManDel};
    (person ? man : org)[which]->click();
}

// For example, a page 800 pixels wide fixes the tree panel at 800 * 2 / 5 = 320 pixels. The event
// is then passed on unchanged.
bool TfrmManager::eventFilter(QObject* watched, QEvent* event) {
    // The tree keeps two fifths of the page's width.
    if (event->type() == QEvent::Resize && watched == plTV->parentWidget())
        plTV->setFixedWidth(plTV->parentWidget()->width() * 2 / 5);
    return QWidget::eventFilter(watched, event);
}

// Out-of-range pages are ignored. pageFirstShown is called here as well because setCurrentIndex
// emits currentChanged only when the index changes, so asking for the page already current would
// otherwise never load it. m_shown keeps the two paths from loading twice.
void TfrmManager::SetPage(int page) {
    if (page < 0 || page >= PageControl1->count())
        return;
    PageControl1->setCurrentIndex(page);
    pageFirstShown(page);
}

bool TfrmManager::pageShown(int page) const {
    return page >= 0 && page < 3 && m_shown[page];
}

// The flag is set before loading, not after: loadTree ends in showNode, which does nothing while
// m_shown[0] is false. The wait cursor covers the whole load.
void TfrmManager::pageFirstShown(int page) {
    if (page < 0 || page >= 3 || m_shown[page])
        return;
    m_shown[page] = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (page == 0)
        loadTree();
    else if (page == 1)
        m_queryPage->FirstShow();
    else
        m_introPage->FirstShow();
    QApplication::restoreOverrideCursor();
}

// The first row becomes the single top node whatever its POrgID is. Each later row is placed under
// an organisation already added, found by an exact QHash match on POrgID. A row that comes before
// its parent, or whose parent is absent, is dropped along with everything below it.
void TfrmManager::loadTree() {
    QList<OrgRow> rows;
    LoadOrganisations(m_dm, rows);
    QHash<QString, QTreeWidgetItem*> byCode;
    tvOrgMan->clear();
    QTreeWidgetItem* top = nullptr;
    for (const OrgRow& row : rows) {
        QTreeWidgetItem* parent = top ? byCode.value(row.POrgID) : nullptr;
        if (top && !parent)
            continue; // an organisation whose parent is gone has no place in the tree
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tvOrgMan);
        const int kind = top ? OrgNode : TopNode;
        item->setText(0, row.OrgName);
        item->setIcon(0, m_images[kind]);
        item->setData(0, CodeRole, row.OrgID);
        item->setData(0, KindRole, kind);
        item->setData(0, LoadedRole, false);
        // The expand indicator is forced on because the staff, and so whether there are any
        // children, are unknown until the node is expanded.
        item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        byCode.insert(row.OrgID, item);
        if (!top)
            top = item;
    }
    // With no rows, the tree stays empty and the editor forms keep their previous contents.
    if (!top)
        return;
    top->setExpanded(true);
    // The top node's first sub-organisation is selected when there is one, and otherwise the top
    // node itself.
    QTreeWidgetItem* first = top->childCount() > 0 ? top->child(0) : top;
    tvOrgMan->setCurrentItem(first);
    showNode(first);
}

// Person nodes and organisations already loaded are skipped. The flag is set before reading, so a
// second expansion or a call from SelectPerson or newPerson never adds the staff twice.
// addChildren appends, so the staff follow any sub-organisations already under the node.
void TfrmManager::LoadStaffOf(QTreeWidgetItem* org) {
    if (!org || kindOf(org) == PersonNode || org->data(0, LoadedRole).toBool())
        return;
    org->setData(0, LoadedRole, true);
    QList<Entry> staff;
    LoadStaff(m_dm, codeOf(org), staff);
    // One insertion for the whole staff: a large department would otherwise
    // relayout the tree once per person.
    QList<QTreeWidgetItem*> nodes;
    nodes.reserve(staff.size());
    for (const Entry& person : staff)
        nodes << personNode(person.code, person.name);
    org->addChildren(nodes);
    // The indicator is dropped only when the organisation has neither sub-organisations nor staff.
    org->setChildIndicatorPolicy(org->childCount() == 0 ? QTreeWidgetItem::DontShowIndicator
                                                        : QTreeWidgetItem::ShowIndicator);
}

// Person nodes get no LoadedRole; LoadStaffOf recognises them by their kind and ignores them.
QTreeWidgetItem* TfrmManager::personNode(const QString& code, const QString& name) const {
    auto* item = new QTreeWidgetItem;
    item->setText(0, name);
    item->setIcon(0, m_images[PersonNode]);
    item->setData(0, CodeRole, code);
    item->setData(0, KindRole, PersonNode);
    return item;
}

// The node is inserted at the given index. The indicator is turned on because the organisation now
// has at least one child.
QTreeWidgetItem* TfrmManager::addPersonNode(QTreeWidgetItem* org, int index, const QString& code,
                                            const QString& name) {
    QTreeWidgetItem* item = personNode(code, name);
    org->insertChild(index, item);
    org->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    return item;
}

// Depth-first search over a stack (takeLast). Person nodes are neither matched nor searched below.
// Codes are compared case-insensitively. The first match is returned, or null when the tree has
// not been loaded or the code is absent.
QTreeWidgetItem* TfrmManager::FindOrgNode(const QString& code) const {
    QList<QTreeWidgetItem*> pending;
    for (int i = 0; i < tvOrgMan->topLevelItemCount(); ++i)
        pending << tvOrgMan->topLevelItem(i);
    while (!pending.isEmpty()) {
        QTreeWidgetItem* item = pending.takeLast();
        if (kindOf(item) == PersonNode)
            continue;
        if (codeOf(item).compare(code, Qt::CaseInsensitive) == 0)
            return item;
        for (int i = 0; i < item->childCount(); ++i)
            pending << item->child(i);
    }
    return nullptr;
}

// SetPage(0) switches to the tree tab and loads the tree the first time. Expanding the parent runs
// LoadStaffOf through itemExpanded. Making the item current then shows it in the editor through
// currentItemChanged.
void TfrmManager::selectOnTree(QTreeWidgetItem* item) {
    SetPage(0);
    if (item->parent())
        item->parent()->setExpanded(true);
    tvOrgMan->setCurrentItem(item);
    tvOrgMan->scrollToItem(item);
}

// The tree is loaded first if needed, because FindOrgNode searches only nodes already in the tree.
// When the code is not found, tab 0 may already have become active.
bool TfrmManager::SelectOrganisation(const QString& code) {
    if (!m_shown[0])
        SetPage(0);
    QTreeWidgetItem* item = FindOrgNode(code);
    if (!item)
        return false;
    selectOnTree(item);
    return true;
}

// A person's code is the organisation's code followed by ManDigits characters. If ManDigits is 3,
// then "0102005" gives organisation "0102". A code no longer than ManDigits is refused before any
// page change. The staff are loaded so the person can be found, and only the organisation's direct
// children are searched.
bool TfrmManager::SelectPerson(const QString& code) {
    if (code.size() <= ManDigits)
        return false;
    if (!m_shown[0])
        SetPage(0);
    QTreeWidgetItem* org = FindOrgNode(code.left(code.size() - ManDigits));
    if (!org)
        return false;
    LoadStaffOf(org);
    for (int i = 0; i < org->childCount(); ++i) {
        QTreeWidgetItem* child = org->child(i);
        if (kindOf(child) == PersonNode && codeOf(child).compare(code, Qt::CaseInsensitive) == 0) {
            selectOnTree(child);
            return true;
        }
    }
    return false;
}

// Does nothing before the tree tab has been loaded. The editor page is chosen by node kind, and it
// is switched even if the read that follows fails.
void TfrmManager::showNode(QTreeWidgetItem* item) {
    if (!m_shown[0] || !item)
        return;
    if (kindOf(item) == PersonNode) {
        Notebook1->setCurrentIndex(1);
        showPerson(codeOf(item));
    } else {
        Notebook1->setCurrentIndex(0);
        showOrganisation(codeOf(item));
    }
}

// If the organisation cannot be read, every field keeps the previous node's values.
void TfrmManager::showOrganisation(const QString& code) {
    const std::optional<OrgRow> row = ReadOrganisation(m_dm, code);
    if (!row)
        return;
    edtOrgID->setText(row->OrgID);
    edtGrd->setText(QString::number(row->GradeNo));
    edtOrgName->setText(row->OrgName);
    edtState->setText(row->State);
    moRemark->setPlainText(row->Remark);
    // Resetting the flag makes the next drop-down read the candidates for this organisation. The
    // current manager is shown as "name(id)" with the id as its data; bitOrgYesClick takes the
    // saved id from this text through ManagerIdOf, not from the data.
    cboxManger->clear();
    m_managerListFilled = false;
    if (!row->MangerName.isEmpty()) {
        cboxManger->addItem(row->MangerName + S("(") + row->MangerID + S(")"), row->MangerID);
        cboxManger->setCurrentIndex(0);
    }
}

// Skipped when the list is already filled or when no organisation code is shown. The candidates
// are appended after the current manager's entry, so index 0 stays selected.
void TfrmManager::FillManagerList() {
    if (m_managerListFilled || edtOrgID->text().isEmpty())
        return;
    m_managerListFilled = true;
    const QString current = cboxManger->currentData().toString();
    for (const Entry& person : ManagerCandidates(m_dm, edtOrgID->text(), current))
        cboxManger->addItem(person.name + S("(") + person.code + S(")"), person.code);
}

// A Sex or Learn value outside the list, or a TypeID not among the grades, leaves that box blank
// (index -1). edtInfo shows and saves the ZIP field.
void TfrmManager::showPerson(const QString& code) {
    const std::optional<ManRow> row = ReadPerson(m_dm, code);
    if (!row)
        return;
    edtManID->setText(row->ManID);
    edtManOrg->setText(row->OrgName);
    edtName->setText(row->ManName);
    seAge->setValue(row->Age);
    cbSex->setCurrentIndex(row->Sex >= 0 && row->Sex < cbSex->count() ? row->Sex : -1);
    cbLearn->setCurrentIndex(row->Learn >= 0 && row->Learn < cbLearn->count() ? row->Learn : -1);
    cbSalary->setCurrentIndex(cbSalary->findData(row->TypeID));
    edtAddress->setText(row->Address);
    edtInfo->setText(row->ZIP);
    edtCardNo->setText(row->CardNo);
    edtTel->setText(row->Tel);
    mmRemark->setPlainText(row->Remark);
}

// Tag 5, "new person", stays visible on both kinds of node. With no current node, kindOf gives -1,
// so the organisation commands are shown.
void TfrmManager::PreparePopupMenu() {
    QTreeWidgetItem* item = tvOrgMan->currentItem();
    const bool person = kindOf(item) == PersonNode;
    for (QAction* action : PopupMenu1->actions()) {
        const int tag = action->data().toInt();
        if (tag < 5)
            action->setVisible(!person);
        else if (tag > 5)
            action->setVisible(person);
        else
            action->setVisible(true);
    }
}

// A person node gives its organisation, and an organisation gives itself. With nothing selected
// the result is null.
QTreeWidgetItem* TfrmManager::selectedOrg() const {
    QTreeWidgetItem* item = tvOrgMan->currentItem();
    return kindOf(item) == PersonNode ? item->parent() : item;
}

// Tags 3 and 6 only bring up a form and focus it; the change is saved later through that form's
// Yes button.
void TfrmManager::N1Click(int tag) {
    QTreeWidgetItem* item = tvOrgMan->currentItem();
    if (!item)
        return;
    switch (tag) {
    case 1:
        newOrganisation(true);
        break;
    case 2:
        newOrganisation(false);
        break;
    case 3:
        Notebook1->setCurrentIndex(0);
        edtOrgName->setFocus();
        break;
    case 4:
        deleteOrganisation();
        break;
    case 5:
        newPerson();
        break;
    case 6:
        Notebook1->setCurrentIndex(1);
        edtName->setFocus();
        break;
    case 7:
        deletePerson();
        break;
    default:
        break;
    }
}

// On the top node a child is added, since the top has no parent to take a sibling; on another
// organisation a sibling is added. On a person node newOrganisation returns without doing
// anything.
void TfrmManager::bitOrgAddClick() {
    QTreeWidgetItem* item = tvOrgMan->currentItem();
    if (!item)
        return;
    newOrganisation(kindOf(item) == TopNode);
}

// The record is created in the store before any node is made, and the current place field is
// passed as the new organisation's place. A sibling of the top node is refused with a warning.
void TfrmManager::newOrganisation(bool asChild) {
    QTreeWidgetItem* item = tvOrgMan->currentItem();
    if (!item || kindOf(item) == PersonNode)
        return;
    QTreeWidgetItem* parent = asChild ? item : item->parent();
    if (!parent) {
        Prompt::warning(S("不能为此组织建立同级组织！"));
        return;
    }
    const Added added = AddOrganisation(m_dm, codeOf(parent), edtState->text());
    if (added.outcome != Outcome::Done) {
        Prompt::warning(added.outcome == Outcome::CodesUsedUp ? Text::CodesUsedUp
                                                              : Text::SaveFailed);
        return;
    }
    auto* node = new QTreeWidgetItem;
    node->setText(0, S("新部门"));
    node->setIcon(0, m_images[OrgNode]);
    node->setData(0, CodeRole, added.code);
    node->setData(0, KindRole, OrgNode);
    node->setData(0, LoadedRole, false);
    node->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    // The new node goes first under its parent. setCurrentItem already runs showNode, and the
    // lines after it then set the editor fields for the new node.
    parent->insertChild(0, node);
    parent->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    parent->setExpanded(true);
    tvOrgMan->setCurrentItem(node);
    Notebook1->setCurrentIndex(0);
    edtOrgID->setText(added.code);
    edtOrgName->setText(S("新部门"));
    edtGrd->setText(QString::number(added.grade));
    moRemark->clear();
    cboxManger->clear();
    m_managerListFilled = false;
    edtOrgName->setFocus();
}

// The save goes ahead only when the form still shows the selected organisation's code, so values
// shown for one node are never written onto another. The tree label changes only after the update
// succeeds.
void TfrmManager::bitOrgYesClick() {
    if (!TextInput::checkFields(Notebook1->widget(0)))
        return;
    QTreeWidgetItem* item = tvOrgMan->currentItem();
    if (!item || kindOf(item) == PersonNode || codeOf(item) != edtOrgID->text())
        return;
    OrgRow row;
    row.OrgID = edtOrgID->text();
    row.OrgName = edtOrgName->text();
    row.MangerID = ManagerIdOf(cboxManger->currentText());
    row.State = edtState->text();
    row.Remark = memoText(moRemark);
    if (!UpdateOrganisation(m_dm, row)) {
        Prompt::warning(Text::SaveFailed);
        return;
    }
    item->setText(0, row.OrgName);
}

void TfrmManager::bitOrgDelClick() {
    deleteOrganisation();
}

// The top node can never be deleted. The store is asked first, and a refusal because the
// organisation is in use gets its own message. Deleting the tree item also removes its child
// nodes.
void TfrmManager::deleteOrganisation() {
    QTreeWidgetItem* item = tvOrgMan->currentItem();
    if (!item || kindOf(item) == PersonNode)
        return;
    if (kindOf(item) == TopNode) {
        Prompt::warning(S("总公司支点不能删除！"));
        return;
    }
    if (!Prompt::askYesNo(S("删除组织将删除此相关的人员与子组织，确认删除吗？")))
        return;
    const Outcome outcome = DeleteOrganisation(m_dm, codeOf(item), item->text(0));
    if (outcome != Outcome::Done) {
        Prompt::warning(outcome == Outcome::InUse ? Text::InUseOrg : Text::DeleteFailed);
        return;
    }
    delete item;
}

void TfrmManager::bitManAddClick() {
    newPerson();
}

// The staff are loaded first, as the comment below says. The defaults come from the person form as
// it stands; std::max turns a blank box (-1) into the first entry. A missing grade gives TypeID 0
// through toInt.
void TfrmManager::newPerson() {
    QTreeWidgetItem* org = selectedOrg();
    if (!org)
        return;
    // The staff are read first, so that the new person is not listed twice
    // when the organisation is expanded later.
    LoadStaffOf(org);
    ManRow defaults;
    defaults.Age = seAge->value();
    defaults.Sex = std::max(0, cbSex->currentIndex());
    defaults.Learn = std::max(0, cbLearn->currentIndex());
    defaults.TypeID = cbSalary->currentData().toInt();
    const Added added = AddPerson(m_dm, codeOf(org), defaults);
    if (added.outcome != Outcome::Done) {
        Prompt::warning(added.outcome == Outcome::CodesUsedUp ? Text::CodesUsedUp
                                                              : Text::SaveFailed);
        return;
    }
    QTreeWidgetItem* node = addPersonNode(org, 0, added.code, S("新员工"));
    org->setExpanded(true);
    tvOrgMan->setCurrentItem(node);
    Notebook1->setCurrentIndex(1);
    edtManID->setText(added.code);
    edtManOrg->setText(org->text(0));
    edtName->setText(S("新员工"));
    edtTel->clear();
    edtInfo->clear();
    edtAddress->clear();
    edtCardNo->clear();
    mmRemark->clear();
    edtName->setFocus();
}

// The person's number may be edited here. CheckPersonNumber judges the new number against the old
// one and the organisation. On a refusal, the field is given a fresh number from FreshPersonNumber
// and nothing is saved.
void TfrmManager::bitManYesClick() {
    if (!TextInput::checkFields(Notebook1->widget(1)))
        return;
    QTreeWidgetItem* item = tvOrgMan->currentItem();
    if (kindOf(item) != PersonNode || !item->parent())
        return;
    const QString oldId = codeOf(item);
    const QString orgCode = codeOf(item->parent());
    const QString newId = edtManID->text().trimmed();
    const NumberCheck check = CheckPersonNumber(m_dm, oldId, newId, orgCode);
    if (check != NumberCheck::Ok) {
        Prompt::warning(check == NumberCheck::Taken ? Text::TakenNumber : Text::InvalidNumber);
        edtManID->setFocus();
        edtManID->setText(FreshPersonNumber(m_dm, orgCode));
        return;
    }
    ManRow row;
    row.ManID = newId;
    row.ManName = edtName->text();
    row.Age = seAge->value();
    row.Sex = std::max(0, cbSex->currentIndex());
    row.Learn = std::max(0, cbLearn->currentIndex());
    row.Address = edtAddress->text();
    row.CardNo = edtCardNo->text();
    row.Tel = edtTel->text();
    row.ZIP = edtInfo->text();
    row.TypeID = cbSalary->currentData().toInt();
    row.Remark = memoText(mmRemark);
    const Outcome outcome = UpdatePerson(m_dm, oldId, row);
    if (outcome != Outcome::Done) {
        // When the store reports the number in use, the old number is put back into the field.
        // After a successful save the node takes the new number, so later searches and saves use
        // it.
        if (outcome == Outcome::InUse) {
            Prompt::warning(Text::InUseNumber);
            edtManID->setText(oldId);
            edtManID->setFocus();
        } else {
            Prompt::warning(Text::SaveFailed);
        }
        return;
    }
    item->setData(0, CodeRole, newId);
    item->setText(0, row.ManName);
}

void TfrmManager::bitManDelClick() {
    deletePerson();
}

// Asks for confirmation, then deletes in the store using both the code and the displayed name. The
// node is removed only when the store reports Done.
void TfrmManager::deletePerson() {
    QTreeWidgetItem* item = tvOrgMan->currentItem();
    if (kindOf(item) != PersonNode)
        return;
    if (!Prompt::askYesNo(S("删除此人员，确认删除吗？")))
        return;
    const Outcome outcome = DeletePerson(m_dm, codeOf(item), item->text(0));
    if (outcome != Outcome::Done) {
        Prompt::warning(outcome == Outcome::InUse ? Text::InUsePerson : Text::DeleteFailed);
        return;
    }
    delete item;
}
