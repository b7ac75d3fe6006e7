#pragma once

#include "core/pickers/PickListQueries.h"
#include "core/platform/Money.h"

#include <QColor>
#include <QDialog>
#include <functional>
#include <optional>

class FooterGrid;
class PagedQueryModel;
class QDateEdit;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTextEdit;
class QWidget;

// The document whose receipt or payment history the prompt shows.
struct TPayProcess {
    QString BillID;
    QString BillNo;
    QString ClientName;
    QString BillDate; // "yyyy-mm-dd"
    Money TotalMoney;
    Money ReceivedMoney; // replaced by the sum of the listed amounts
    Money ReturnedMoney;
    QString Remark;
};

// "信息提示": the one dialog through which document windows show a party's
// card, a document's receipt or payment history, a list of message lines,
// and, modally, a list to pick a source document or a stock batch from.
// The caller fills it with one of the Show / AddLine operations, shows it
// (through ModalRunner for picks) and reads the Sel* fields after OK.
class TfrmSalePrompt : public QDialog {
    Q_OBJECT
public:
    enum Page { PickPage = 0, InfoPage = 1, HistoryPage = 2 };
    enum PartyKind { Client = 0, Supplier = 1 };

    explicit TfrmSalePrompt(QWidget* parent = nullptr);
    ~TfrmSalePrompt() override;

    // The party's card on the info page; false when it was not found or the
    // query failed (the card is then left as it was).
    bool ShowClientInfo(const QString& partyId, int kind);
    // The receipts (kind 0) of a sale or the payments (kind 1) of a goods
    // receipt, newest first, with four summary lines.
    bool ShowPayProcess(const TPayProcess& record, int kind);
    // One message line on the info page, in the colour given.
    void AddLine(const QString& text, const QColor& colour);
    // A list to pick from; kinds 6 and 7 may be limited to one warehouse.
    bool ShowPickList(int kind, const QString& argument,
                      std::optional<int> warehouse = std::nullopt);

    // Results, valid after OK.
    QString SelID;
    QString SelNo;   // second column: document number or batch code
    QString SelText; // fifth column: date, warehouse or bill number, or the amount of a history row
    Money SelPrice;
    double SelTaxRate = 0;
    QString SelBatDate;

    // The history record as last shown, its received amount replaced.
    const TPayProcess& payProcess() const { return m_payProcess; }

    void setTitle(const QString& title);
    QString title() const;
    int currentPage() const;
    int pickKind() const { return m_kind; }
    // The info page's text, one entry per line.
    QStringList infoLines() const;
    QStringList summaryLines() const;
    QList<QColor> infoLineColours() const;

    FooterGrid* pickGrid() const { return m_pickGrid; }
    FooterGrid* historyGrid() const { return m_historyGrid; }
    PagedQueryModel* pickModel() const { return m_pickModel; }
    PagedQueryModel* historyModel() const { return m_historyModel; }
    QDateEdit* fromDate() const { return m_from; }
    QDateEdit* toDate() const { return m_to; }
    QWidget* toolPanel() const { return m_toolPanel; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* closeButton() const { return m_close; }
    QPushButton* refreshButton() const { return m_refresh; }

    // Quantities of the batch lists; by default the quantity format in force.
    void setQuantityFormatter(std::function<QString(const QVariant&)> formatter);

    // What "确定(&S)" does on the page shown: take the current row and close
    // with OK; an empty list closes with Cancel or, for open batches, does nothing.
    void confirm();
    // What a double-click on a row of either grid does.
    void takeRow(FooterGrid* grid, int row);

    // "￥1,234.50" / "-￥3.00": the amounts of the history summary.
    static QString moneyText(Money amount);

private:
    void buildLayout();
    void showPage(Page page);
    void applyColumns(FooterGrid* grid, PagedQueryModel* model, const PickList::ListLayout& shape);
    void refreshPick();

    QWidget* plTital = nullptr;
    QLabel* m_titleText = nullptr;
    QStackedWidget* m_pages = nullptr;
    FooterGrid* m_pickGrid = nullptr;
    FooterGrid* m_historyGrid = nullptr;
    PagedQueryModel* m_pickModel = nullptr;
    PagedQueryModel* m_historyModel = nullptr;
    QWidget* m_toolPanel = nullptr;
    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
    QPushButton* m_refresh = nullptr;
    QTextEdit* m_info = nullptr;
    QTextEdit* m_summary = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_close = nullptr;

    int m_kind = 0;
    QString m_argument;
    std::optional<int> m_warehouse;
    TPayProcess m_payProcess;
    std::function<QString(const QVariant&)> m_quantityText;
};
