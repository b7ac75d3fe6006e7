#pragma once

#include "staff/QryWages.h"
#include "staff/WageRange.h"
#include "staff/WageSheet.h"

#include <QWidget>
#include <optional>

class FooterGrid;
class GroupBands;
class QAction;
class QComboBox;
class QLabel;
class QListWidget;
class QToolBar;
class WageSheetModel;

// "工资计算": runs wages into the sheet TabSalary, lets the clerk correct the
// figures in the grid, saves the sheet as a named report, and shows, sums,
// prints, exports and deletes saved reports. Rows are grouped by
// organisation with each group's head count and sums.
class TfrmWages : public QWidget {
    Q_OBJECT
public:
    enum class View { Report, Calculation };

    explicit TfrmWages(QWidget* parent = nullptr);
    ~TfrmWages() override;

    // The tool bar's commands.
    void tbCalMoneyClick();
    void tbSaveRptClick();
    void tbSumRptClick();
    void tbDeleteRptClick();
    void tbSaveToXlsClick();
    void tbRptMoneyClick();
    // A double-click on the status panel: the whole view, unrestricted.
    void ShowWholeView();

    View view() const { return m_view; }
    // The report a calculation fills, 0 while none.
    qint64 reportBeingFilled() const { return m_reportId; }
    const QList<MangeRec>& scopeEntries() const { return m_scope; }
    // The grid column of an item (by name), -1 when not in the view.
    int columnOf(const QString& item) const;
    void reloadReportList();

    QToolBar* toolBar = nullptr;
    QAction* tbSumRpt = nullptr;
    QAction* tbCalMoney = nullptr;
    QAction* tbDeleteRpt = nullptr;
    QAction* tbSaveRpt = nullptr;
    QAction* tbSaveToXls = nullptr;
    QAction* tbRptMoney = nullptr;
    QComboBox* cbScope = nullptr;
    QLabel* tb_Statu = nullptr;
    QListWidget* ckboxRptLst = nullptr;
    FooterGrid* grid = nullptr;
    GroupBands* bands = nullptr;
    WageSheetModel* model = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildScope(const QString& objectId, bool exact);
    void setStatus(const QString& text);
    void showView(View view);
    void showCurrentView();
    void applyColumns();
    void loadFigures(const WageSheet::Statement& statement);
    const WageRange* scope();
    QList<qint64> tickedReports() const;
    void setButtons(bool afterRun);

    TdmPublic& m_dm;
    View m_view = View::Report;
    QList<WageSheet::Item> m_items;
    QStringList m_refusedItems; // why the set's items left out were, as last told
    QList<MangeRec> m_scope;
    std::optional<WageRange> m_scopeRange; // the scope entry in force, none: whole view
    std::optional<WageRange> m_run;        // the range of the last calculation
    qint64 m_reportId = 0;
    bool m_scopeBuilt = false;
    bool m_firstShow = true;
    int m_itemOffset = 1; // grid columns before the first item
};
