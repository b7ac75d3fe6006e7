#pragma once

#include "core/documents/DocumentLineList.h"
#include "core/documents/SerialPagedWindow.h"
#include "core/widgets/PrintTemplate.h"
#include "stock/PriceChangeStore.h"
#include "stock/PriceInPut.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class TfrmProgress;

// "库存调价": the bill that sets new unit costs. Each line keeps the
// product's stock, current cost and sale price with the new cost; the save
// books the difference on the stock as a cost line. Lines are typed in
// TfrmPriceInPut. The window pages row by row through the stored lines, so
// a bill of several lines is met once per line.
class TfrmPriceChange : public SerialPagedWindow, public PriceLineOwner {
    Q_OBJECT
public:
    explicit TfrmPriceChange(QWidget* parent = nullptr);
    ~TfrmPriceChange() override;

    Q_INVOKABLE bool LoadBillByNo(const QString& number);
    Q_INVOKABLE void NewBill();

    // Commands, as the tool bar and keys run them.
    bool Save();
    void Retry();
    void DeleteBill();
    void Print();
    bool PrintToPdf(const QString& pdfPath);
    TemplateData printData() const;
    // The line editor for a new line, on the focused row, and the focused row's delete.
    void NewLine();
    void EditLine();
    void DeleteFocusedLine();
    // The tools: costs from the stock value, sales lines' costs from the
    // products, stock on hand from the ledger.
    void RecalcCosts();
    void RecalcSaleCosts();
    void RebuildStorage();

    // The line editor's side.
    bool AddLine(const tabRecPriceControl& line) override;
    bool ChangeLine(int index, const tabRecPriceControl& line) override;
    bool MayDeleteLine(int index) override { return MayChangeLine(index); }
    void DeleteLine(int index) override;
    Neighbours ShowLine(int index) override;
    int LineCount() const override;
    int CurrentLine() const override;
    // A stored line may change only while no later re-pricing of its
    // product exists; says so when not.
    bool MayChangeLine(int index);

    const DocumentLineList<tabRecPriceControl>& lines() const { return m_lines; }
    const PriceBillHeader& header() const { return m_header; }
    bool isNewBill() const { return controller().isNew(); }

    // The controls, named as the window names them (tests fill them).
    QLineEdit* edtNo = nullptr;
    QDateEdit* dateNo = nullptr;
    QComboBox* cbbMan = nullptr;
    QLineEdit* edtRemark = nullptr;

signals:
    // A tool's progress window is on screen (tests count its steps).
    void progressShown(TfrmProgress* progress);

protected:
    bool loadByKey(qint64 key) override;
    void readControls() override;

private:
    void buildHeader();
    void buildCommands();
    void setUpActions();
    void showBill(const PriceChangeStore::LoadedBill& bill);
    void ShowLines();
    bool checkSave();
    void runEditor(int index);
    bool runTool(const QString& caption, const QString& failure,
                 const std::function<bool(const std::function<void()>&)>& work);
    DocumentSnapshot snapshot() const;

    PriceBillHeader m_header;
    DocumentLineList<tabRecPriceControl> m_lines;
    TfrmPriceInPut* m_editor = nullptr;
};
