#pragma once

#include "core/warnings/WarningQueries.h"

#include <QDate>
#include <QWidget>

class FooterGrid;
class QCheckBox;
class QDateEdit;
class QPushButton;
class QStandardItemModel;
class QTabWidget;
class QTableView;
class WarningRowsModel;
class QTextEdit;

// "预警提示": the lists that need the user's attention, one page per list,
// each shown only to holders of its right.
class TfrmPrompt : public QWidget {
    Q_OBJECT
public:
    explicit TfrmPrompt(QWidget* parent = nullptr);
    ~TfrmPrompt() override;

    // Kind 0 every page the user may see, 1 to 6 that page alone. With no page
    // left the window closes.
    Q_INVOKABLE void ShowWarnings(int kind);

    // Page loads (pages 1 to 6); each appends its summary line to the memo.
    void LoadReceivables();
    void LoadPayables();
    void LoadLowStock();
    void LoadCredit();
    void LoadShortfall();
    void LoadTransport();

    // Right-click on a data column of pages 1 to 3.
    void SortPage(int page, int column);
    // Double-click on a row of pages 1, 2 and 4.
    void OpenRow(int page, int row);
    // "查看", "打印" and the begin date of page 5.
    void btnViewClick() { LoadShortfall(); }
    void btnPrintClick();
    void SetPeriod(const QDate& begin, const QDate& end);

    // What tests and the print read.
    QTabWidget* pages() const { return m_pages; }
    QTableView* grid(int page) const { return m_grids[page - 1]; }
    FooterGrid* transportGrid() const { return m_transport; }
    QTextEdit* memo() const { return m_memo; }
    QDateEdit* beginDate() const { return m_begin; }
    QDateEdit* endDate() const { return m_end; }
    QCheckBox* linked() const { return m_linked; }
    QPushButton* printButton() const { return m_print; }
    QString summaryLine(int page) const { return m_summaries[page - 1]; }
    bool pageShown(int page) const;
    const QList<ClntMoney>& receivables() const { return m_receivables; }
    const QList<ClntMoney>& payables() const { return m_payables; }
    const QList<DuctInfo>& lowStock() const { return m_lowStock; }
    const QList<CreditInfo>& credit() const { return m_credit; }
    const QList<CreditInfo>& shortfall() const { return m_shortfall; }
    const QList<TransportInfo>& transport() const { return m_transportRows; }

private:
    void buildLayout();
    QWidget* buildShortfallPage();
    QWidget* buildTransportPage();
    QTableView* newGrid(int page, const QStringList& captions, const QList<int>& widths,
                        const QString& hint);
    void fillReceivables(int page, const QList<ClntMoney>& rows);
    void fillLowStock();
    void fillCredit(int page, const QList<CreditInfo>& rows);
    void addSummary(int page, const QString& line);
    bool mayShow(int page) const;

    WarningQueries queries() const;

    QTextEdit* m_memo = nullptr;
    QTabWidget* m_pages = nullptr;
    QWidget* m_pageWidgets[6] = {};
    QTableView* m_grids[5] = {};
    WarningRowsModel* m_models[5] = {};
    FooterGrid* m_transport = nullptr;
    QStandardItemModel* m_transportModel = nullptr;
    QDateEdit* m_begin = nullptr;
    QDateEdit* m_end = nullptr;
    QCheckBox* m_linked = nullptr;
    QPushButton* m_view = nullptr;
    QPushButton* m_close = nullptr;
    QPushButton* m_print = nullptr;
    QString m_summaries[5];
    bool m_shown[6] = {};

    QList<ClntMoney> m_receivables;
    QList<ClntMoney> m_payables;
    QList<DuctInfo> m_lowStock;
    QList<CreditInfo> m_credit;
    QList<CreditInfo> m_shortfall;
    QList<TransportInfo> m_transportRows;
};
