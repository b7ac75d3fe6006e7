#pragma once

#include <QIcon>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TdmPublic;
class StaffQueryPage;
class IntroPage;

// "人事管理": the organisation tree with its staff (page "组织数据编辑"), the
// organisation and staff lists (page "组织信息查询") and the recommendation
// table (page "推荐表(&F3)"). Each page loads when it is first shown.
class TfrmManager : public QWidget {
    Q_OBJECT
public:
    // What a tree node stands for (also its image).
    enum NodeKind { TopNode = 0, OrgNode = 1, PersonNode = 2 };
    enum NodeRole { CodeRole = Qt::UserRole + 1, KindRole, LoadedRole };

    explicit TfrmManager(QWidget* parent = nullptr);
    ~TfrmManager() override;

    Q_INVOKABLE void SetPage(int page);
    bool pageShown(int page) const;

    // The pop-up menu's commands by tag: 1 new child organisation, 2 new
    // sibling, 3 change organisation, 4 delete it, 5 new person, 6 change
    // person, 7 delete person.
    void N1Click(int tag);
    // The edit pages' buttons.
    void bitOrgYesClick();
    void bitOrgAddClick();
    void bitOrgDelClick();
    void bitManYesClick();
    void bitManAddClick();
    void bitManDelClick();

    // The lookups the query pages jump with: page 0 becomes active and the
    // node is selected; false when there is none.
    bool SelectOrganisation(const QString& code);
    bool SelectPerson(const QString& code);
    QTreeWidgetItem* FindOrgNode(const QString& code) const;
    // Loads an organisation's staff below its sub-organisations, once.
    void LoadStaffOf(QTreeWidgetItem* org);
    // The manager box's list, as its first drop-down fills it.
    void FillManagerList();
    // Hides or shows the menu's items for the node selected now.
    void PreparePopupMenu();

    QTabWidget* PageControl1 = nullptr;
    QWidget* plTV = nullptr;
    QTreeWidget* tvOrgMan = nullptr;
    QStackedWidget* Notebook1 = nullptr;
    QMenu* PopupMenu1 = nullptr;

    QLineEdit* edtOrgID = nullptr;
    QLineEdit* edtOrgName = nullptr;
    QLineEdit* edtState = nullptr;
    QPlainTextEdit* moRemark = nullptr;
    QLineEdit* edtGrd = nullptr;
    QComboBox* cboxManger = nullptr;
    QPushButton* bitOrgYes = nullptr;
    QPushButton* bitOrgAdd = nullptr;
    QPushButton* bitOrgDel = nullptr;

    QLineEdit* edtManID = nullptr;
    QLineEdit* edtManOrg = nullptr;
    QLineEdit* edtName = nullptr;
    QSpinBox* seAge = nullptr;
    QComboBox* cbSex = nullptr;
    QComboBox* cbLearn = nullptr;
    QComboBox* cbSalary = nullptr;
    QLineEdit* edtCardNo = nullptr;
    QLineEdit* edtAddress = nullptr;
    QLineEdit* edtTel = nullptr;
    QLineEdit* edtInfo = nullptr;
    QPlainTextEdit* mmRemark = nullptr;
    QPushButton* bitManYes = nullptr;
    QPushButton* bitManAdd = nullptr;
    QPushButton* bitManDel = nullptr;

    StaffQueryPage* queryPage() const { return m_queryPage; }
    IntroPage* introPage() const { return m_introPage; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildTreePage();
    QWidget* buildOrgPage();
    QWidget* buildManPage();
    void addShortcuts();
    void pageFirstShown(int page);
    void loadTree();
    void showNode(QTreeWidgetItem* item);
    void showOrganisation(const QString& code);
    void showPerson(const QString& code);
    void newOrganisation(bool asChild);
    void deleteOrganisation();
    void newPerson();
    void deletePerson();
    void pressEditButton(int which);
    QTreeWidgetItem* selectedOrg() const;
    QTreeWidgetItem* personNode(const QString& code, const QString& name) const;
    QTreeWidgetItem* addPersonNode(QTreeWidgetItem* org, int index, const QString& code,
                                   const QString& name);
    void selectOnTree(QTreeWidgetItem* item);

    TdmPublic& m_dm;
    QIcon m_images[3]; // top, organisation, person
    bool m_shown[3] = {false, false, false};
    bool m_managerListFilled = false;
    StaffQueryPage* m_queryPage = nullptr;
    IntroPage* m_introPage = nullptr;
};
