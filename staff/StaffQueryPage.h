#pragma once

#include <QWidget>

class FooterGrid;
class PagedQueryModel;
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTableView;
class TdmPublic;

// "组织信息查询": organisations by grade or by number, the staff of the
// organisation in focus, jumps to the tree, exports and previews.
class StaffQueryPage : public QWidget {
    Q_OBJECT
public:
    explicit StaffQueryPage(TdmPublic& dm, QWidget* parent = nullptr);

    // The grade list, the chosen grade's organisations and the focus on edtID.
    void FirstShow();
    // Organisations of the grade chosen in cbGrade (none chosen: none).
    void ListByGrade();
    // Organisations whose number begins with edtID's text (or equals it, "精确查寻").
    void ListByNumber();
    // The staff of the organisation row in focus.
    void ListStaff();

    // Tool-bar commands: 0 the organisation list, 1 the staff list.
    void tbRptOrgClick(int tag);
    void EditOrganisationRow();
    void EditPersonRow();
    // Answers the file written, empty when none was.
    QString SaveToXls(int tag);

    // What a preview prints for a tag, and under which caption.
    const QTableView& printGrid(int tag) const;
    static QString printCaption(int tag);

    QLineEdit* edtID = nullptr;
    QCheckBox* cbSel = nullptr;
    QComboBox* cbGrade = nullptr;
    QLabel* plOrg = nullptr;
    QLabel* plMan = nullptr;
    FooterGrid* dxdbgPerson = nullptr;
    FooterGrid* dxdbgSub = nullptr;
    PagedQueryModel* orgModel() const { return m_orgs; }
    PagedQueryModel* staffModel() const { return m_staff; }

signals:
    void organisationChosen(const QString& code);
    void personChosen(const QString& code);

private:
    void buildToolBar(class QVBoxLayout* layout);
    void setUpGrids();
    // Runs the organisation statement under `where`, heads the list and lists
    // the staff of its first row.
    void listOrganisations(const QString& where, const QVariantList& values, const QString& head);
    qint64 countOf(const QString& statement, const QVariantList& values) const;
    bool showFailure(const PagedQueryModel& model);

    TdmPublic& m_dm;
    PagedQueryModel* m_orgs = nullptr;
    PagedQueryModel* m_staff = nullptr;
    bool m_loading = false;
};
