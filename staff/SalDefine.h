#pragma once

#include "staff/WageItems.h"

#include <QDialog>
#include <QList>
#include <QSet>

class AlgorithmHighlighter;
class GradeTree;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QTableWidget;
class QTreeWidgetItem;
class TdmPublic;

// "自定义工资": the wage sheet's items, the grades, the sales commission table
// and the wage algorithms, one page each. Every page has its "锁定" box; the
// item page is locked for good while saved wage reports exist, since their
// lines share the sheet's columns. An item the sheet leaves out (one read
// back that fails the editor's check) can still be deleted.
class TfrmSalDefine : public QDialog {
    Q_OBJECT
public:
    enum Page { ItemsPage = 0, GradesPage = 1, CommissionPage = 2, AlgorithmsPage = 3 };

    explicit TfrmSalDefine(QWidget* parent = nullptr);
    ~TfrmSalDefine() override;

    // Shows a page; a page whose tab is hidden is shown alone, without tabs.
    Q_INVOKABLE void SetPage(int page);
    Q_INVOKABLE void HidePage(const QString& caption);
    int currentPage() const;

    // Items.
    void LoadSalaryItems();
    void ShowItem(int row);
    void btnYesClick();
    void btnAppendClick();
    void btnDelClick();
    void flipVisible(int row);
    bool adding() const { return m_adding; }
    const QList<WageItems::TSalaryDef>& items() const { return m_items; }

    // Grades.
    void LoadGrades();
    void btnGrdYesClick();
    void btnGrdNewClick();
    void btnGrdDelClick();
    void moveGrade(int step);
    QList<QTreeWidgetItem*> gradeNodes() const;

    // Commission.
    void LoadCommission();
    void btnWageYesClick();
    void btnWageCancelClick();

    // Algorithms.
    void LoadAlgorithms();
    void ShowAlgorithm(int index);
    bool CheckAlgorithm(bool save);
    void btnEdtYesClick();
    void btnEdtNewClick();
    void btnEdtDelClick();
    void RebuildSalaryEx();
    void showValues(int itemRow);
    void insertItem(int itemRow);
    void insertValue(int valueRow);
    const QList<WageItems::Algorithm>& algorithms() const { return m_algorithms; }

    QTabBar* tabs = nullptr;
    QStackedWidget* pages = nullptr;

    QTableWidget* grdItems = nullptr;
    QLineEdit* edtName = nullptr;
    QComboBox* cbType = nullptr;
    QLineEdit* edtRemark = nullptr;
    QCheckBox* cbVisible = nullptr;
    QCheckBox* cbLock = nullptr;
    QPushButton* btnYes = nullptr;
    QPushButton* btnAppend = nullptr;
    QPushButton* btnDel = nullptr;

    GradeTree* tvGrade = nullptr;
    QComboBox* cbLevel = nullptr;
    QLineEdit* edtGrdName = nullptr;
    QCheckBox* cbRuleFlg = nullptr;
    QLineEdit* edtGrdRemark = nullptr;
    QCheckBox* cbSalLock = nullptr;
    QPushButton* btnGrdUp = nullptr;
    QPushButton* btnGrdDown = nullptr;
    QPushButton* btnGrdYes = nullptr;
    QPushButton* btnGrdNew = nullptr;
    QPushButton* btnGrdDel = nullptr;

    QTableWidget* grdWage = nullptr;
    QPushButton* btnWageYes = nullptr;
    QPushButton* btnWageCancel = nullptr;

    QComboBox* cbAlgorithm = nullptr;
    QPlainTextEdit* memAlgorithm = nullptr;
    AlgorithmHighlighter* highlighter = nullptr;
    QListWidget* lbItems = nullptr;
    QListWidget* lbValues = nullptr;
    QCheckBox* cbDefineLock = nullptr;
    QPushButton* btnCheck = nullptr;
    QPushButton* btnEdtYes = nullptr;
    QPushButton* btnEdtNew = nullptr;
    QPushButton* btnEdtDel = nullptr;

private:
    QWidget* buildItemsPage();
    QWidget* buildGradesPage();
    QWidget* buildCommissionPage();
    QWidget* buildAlgorithmsPage();
    void pageShown(int page);
    void paintItems();
    void applyItemLock();
    void applyGradeLock();
    void showGrade(QTreeWidgetItem* node);
    void fillLevels();
    bool storeGrades(const QString& kind, const QString& remark);
    void refreshCheckButton();
    int currentItemRow() const;

    TdmPublic& m_dm;
    QList<WageItems::TSalaryDef> m_items;
    QSet<QString> m_leftOut; // IDs of the items the sheet leaves out (WageFormula::storedItems)
    bool m_adding = false;
    bool m_gradesLoaded = false;
    QTreeWidgetItem* m_gradeRoot = nullptr;
    QList<int> m_columnTypes; // TypeID of each commission column
    QList<int> m_rowProducts; // product ID of each commission row
    QList<WageItems::Algorithm> m_algorithms;
    bool m_newAlgorithm = false;
    int m_valuesOf = -1; // the item row whose values the value list shows
};
