#pragma once

#include "reports/CollectionModes.h"

#include <QStringList>
#include <QWidget>

class ConditionPanel;
class DateInput;
class DropDownEdit;
class FooterGrid;
class GroupBands;
class PagedQueryModel;
class QComboBox;
class QMenu;
class QToolButton;
class QTreeWidget;
class QWidget;
class TdmPublic;

// The summary reports: one window per mode, each a list of documents, lines
// or parties with its own columns, footers and grouping entries; the mode's
// row of the mode table says what it reads and shows.
class TfrmCollection : public QWidget {
    Q_OBJECT
public:
    explicit TfrmCollection(QWidget* parent = nullptr);

    Q_INVOKABLE void FormCreate();
    // Takes the mode, shows its controls and runs it at once.
    Q_INVOKABLE void SetMode(int mode);
    int mode() const { return m_mode; }

    void FillGroupList();
    // Builds the mode's statement from the window's state and shows it;
    // false when the database refused it (the grid then has no columns).
    bool RunReport();
    // Recalculate (F5): the pickers' dates as shown, or the current month
    // where the mode has no pickers.
    void tbCalMoneyClick();
    // The filter dialog on the mode's page; OK runs the report with its choice.
    void btnSelectClick();
    void ShowConditions(int dialogMode);
    // The count and sums under the grid, one aggregate over the whole list;
    // a run asks for them once its first page shows.
    bool LoadFooters();
    void ToggleColumn(int column);
    // The grouping entry `index` of the combo; false when refused.
    bool cbGrpColumnChange(int index);
    void tbSaveToXlsClick();
    void tbRptMoneyClick();
    void tbPrintClick();
    bool SavePdf(const QString& path);

    // The filter dialog mode of a window mode.
    static int DialogModeOf(int mode);

    FooterGrid* grid() const { return m_grid; }
    PagedQueryModel* model() const { return m_model; }
    GroupBands* bands() const { return m_bands; }
    ConditionPanel* panel() const { return m_panel; }
    QComboBox* groupCombo() const { return cbGrpColumn; }
    DateInput* fromPicker() const { return dtpFrom; }
    DateInput* toPicker() const { return dtpTo; }
    DropDownEdit* typeEdit() const { return edtType; }
    QTreeWidget* typeTree() const { return tvType; }
    QMenu* columnMenu() const { return pmVisiable; }
    QToolButton* button(const char* name) const;
    const CollectionState& state() const { return m_state; }
    void setState(const CollectionState& state) { m_state = state; }
    QString reportTitle() const { return m_reportTitle; }
    int groupedColumn() const { return m_groupColumn; }
    QString lastError() const { return m_lastError; }

private:
    void buildToolBar();
    void LoadExpenseTypes();
    void LoadPayModes();
    // Rebuilds the columns after a run: captions, formats, footers, chooser.
    void BuildColumns();
    bool GroupByColumn(int column);
    bool showStatement(const QStringList& order);
    void loadGroupFigures();

    TdmPublic& m_dm;
    const CollectionMode* m_row = nullptr;
    int m_mode = 0;
    CollectionState m_state;
    CollectionStatement m_statement;
    CollectionStatement m_footerStatement; // what the footers add up
    QStringList m_payModes;
    QString m_reportTitle;
    QString m_lastError;
    QString m_typeCode;
    int m_groupColumn = -1;
    bool m_comboArmed = false;
    int m_runs = 0;

    QWidget* plDates = nullptr;
    QWidget* plType = nullptr;
    DateInput* dtpFrom = nullptr;
    DateInput* dtpTo = nullptr;
    DropDownEdit* edtType = nullptr;
    QTreeWidget* tvType = nullptr;
    QComboBox* cbGrpColumn = nullptr;
    QMenu* pmVisiable = nullptr;
    ConditionPanel* m_panel = nullptr;
    FooterGrid* m_grid = nullptr;
    PagedQueryModel* m_model = nullptr;
    GroupBands* m_bands = nullptr;
    QList<QToolButton*> m_buttons;
};
