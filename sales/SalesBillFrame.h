#pragma once

#include "core/documents/DocumentPrint.h"
#include "core/documents/PagedBillWindow.h"
#include "core/documents/SaleLine.h"
#include "sales/SalesDocument.h"

#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGridLayout;
class QLabel;
class QLineEdit;
class SalesCreditPanel;
class TfrmSaleInput;
struct TemplateData;

// What one member of the sales frame hands it besides its document: names,
// texts, the grid's columns and the line editor's mode. The header
// controls every member has are the frame's (named as below); a member
// creates its own and places all of them on the header band.
//   pedtClnt client, edtNo number, dateNo date, CurreyEdt amount,
//   pedtMode invoice type or payment mode, dxpedtMan salesman,
//   pedtCltType business type, dxpedtPlace warehouse, edtRemark remark,
//   ChkAudit audited.
struct SalesFrameDesign {
    QString objectName;
    QString caption;
    QString title; // on the header band
    QString saveQuestion;
    // Yes to the save question leaves the document for the user to save.
    bool saveQuestionStopsOnYes = false;
    QStringList columns;
    // The grid shows a piece count after the quantity, and the returned
    // quantity after the source number.
    bool piecesColumn = false;
    bool returnedColumn = true;
    // Grid cells of a row the change snapshot compares; -1: all.
    int snapshotColumns = -1;
    // The code list of pedtMode.
    int payModeCodes = 8;
    // The line editor's mode; whether it is told the warehouse; whether
    // changing a line needs one (adding one always does).
    int editorMode = 1;
    bool editorGetsPlace = true;
    bool editNeedsPlace = true;
    // The special-price picker's mode.
    int priceMode = 1;
    // Tool-bar hints; lineWord names the lines ("新建" + lineWord + "明细记录(Alt+A)").
    QString newHint;
    QString saveHint;
    QString retryHint;
    QString deleteHint;
    QString lineWord = QStringLiteral("销售");
    bool previewOnBar = true;
    QString statusNew;
    // %1 the number.
    QString deleteQuestion;
    // The line's source document: the print key of its number, the right
    // and window that open it (given the line; it sets `id` when it knows
    // the document's ID, which the window then loads instead of the line's
    // number), and what is said when a line names none.
    QString sourcePrintKey = QStringLiteral("OrderNo");
    int sourceRight = 405;
    std::function<QWidget*(const StoreDuctRecord& line, QString* id)> openSource;
    QString noSource = QStringLiteral("没要定位的销售订单.");
    QString printTemplate;
};

// The sales document window: sales bill, cash sale and sales return. A
// member hands the frame a SalesFrameDesign and its SalesDocument, builds
// the rest of its header and adds its own commands (addMemberCommand);
// paging, change detection, new / retry / delete / audit, the line
// interface and commands, the client panel, key search and printing are
// the frame's.
class SalesBillFrame : public PagedBillWindow, public SaleLineOwner {
    Q_OBJECT
public:
    SalesBillFrame(const SalesFrameDesign& design, std::unique_ptr<SalesDocument> document,
                   QWidget* parent = nullptr);
    ~SalesBillFrame() override;

    const SalesFrameDesign& design() const { return m_design; }

    void LoadClients();
    void NewBill();
    bool ShowPriorNext(int direction);
    bool HasChanged() const;
    bool AskSaveChanges();
    void RefreshLines();
    // The client panel anew: the credit state, or what a member shows there instead.
    virtual void ShowCreditState();

    // Commands, as the tool bar and keys run them.
    virtual bool Save();
    void Retry();
    void DeleteBill();
    void Audit();
    void AuditAs(bool audit);
    void NewLine();
    void EditLine();
    void DeleteFocusedLine();
    void SelectClientPrices();
    void ShowClientCard();
    void ShowReceipts();
    void ToReceive();
    void AddClient();
    void OpenSourceOfLine();
    // "导入运输单...": a new transport record for the bill's goods (right
    // 308): warehouse, receiver with the client's contact and phone, the
    // delivery address (the client's own when the bill has none) and the
    // quantity of its lines.
    void ToTransport(const std::optional<QString>& deliveryAddress);
    // "选择定单...": the client's open sales orders, and the chosen one's open lines.
    void SelectOrder();
    virtual void DrawOrderLines(const QString& orderId, const QString& orderNo);
    virtual void Print();

    // The line interface of the editor and the pickers: outgoing lines
    // placed on batches; a return takes its lines otherwise.
    bool AddLine(const tagSaleSub& line) override;
    bool ChangeLine(int row, const tagSaleSub& line) override;
    void DeleteLine(int row) override;
    Neighbours ShowLine(int row) override;
    int LineCount() const override;

    QString clientId() const;
    QString placeId() const;

    // The printed document's variables, one record per visible line, and both.
    virtual DocumentPrint::Values printVariables() const;
    QList<DocumentPrint::Values> printRows() const;
    TemplateData printData() const;
    // The printed document as a PDF file; false when its template is missing or unreadable.
    bool printToPdf(const QString& pdfPath) const;

protected:
    SalesDocument& salesDocument() const { return *m_doc; }

    // Header controls: named, their keys filtered by the frame.
    QComboBox* combo(const char* name, bool editable, int maxLength = 50);
    QLineEdit* edit(const char* name, int maxLength);
    QDateEdit* date(const char* name);
    // A check box on the band's colour.
    QCheckBox* check(const char* name, const char* text);
    // Puts `control` at (row, column) of the band and its label left of it.
    QLabel* place(QWidget* control, const QString& label, int row, int column, int span = 1);
    QGridLayout* headerGrid() const { return m_grid; }

    // A member's tool-bar command, placed before the command `before`
    // (appended when empty).
    QAction* addMemberCommand(const char* name, const char* text, const char* hint,
                              const QKeySequence& key, CommandUse use, std::function<void()> run,
                              const char* before = "tbAudit", bool onBar = true);
    // Wires `save` (its check reads the header first) and shows a new document.
    void start(DocumentAction save);
    // Shows the document just loaded (a save hands this as its reload).
    void afterLoad() override;

    // What a member does for its own header.
    virtual void showHeader() = 0;
    virtual void readHeader() = 0;
    // Refuses (saying why, focus on the field) a typed header amount that is no number.
    virtual bool headerNumbersValid() { return true; }
    virtual void clearHeader() {}
    virtual QStringList headerValues() const = 0;
    virtual void focusRefused() {}
    virtual QString loadedStatus() const;
    virtual QString deleteLineQuestion(const StoreDuctRecord& record) const;
    // The amount edit and status text after the lines changed.
    virtual void showTotal(Money total);
    // The amount the printed document states.
    virtual Money printedAmount() const;
    // Member fields of a new outgoing line, and of a changed one.
    virtual void completeNewLine(StoreDuctRecord& record, const tagSaleSub& line);
    virtual void completeChangedLine(StoreDuctRecord& record, const tagSaleSub& line);
    // The chosen order's due date, for members that take it.
    virtual void takeOrderDueDate(const QDate& due) { Q_UNUSED(due); }
    // An outgoing line without a batch takes the oldest that can serve it or
    // is split by the user; false when he placed none of it.
    bool placeOnBatches(StoreDuctRecord record);

    void setAuditedView(bool audited);
    void updateCommands() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    QString m_statusBase;
    QPointer<TfrmSaleInput> m_editor;

private:
    void buildBand();
    void buildCommands();
    void loadPickLists();
    bool loadDocument(BillFind find, const QString& key) override;
    // The client panel is shown anew after every load.
    void billShown() override { ShowCreditState(); }
    DocumentSnapshot snapshot() const;
    void runEditor(int row);

    SalesFrameDesign m_design;
    std::unique_ptr<SalesDocument> m_doc;
    QGridLayout* m_grid = nullptr;

protected:
    QLabel* lblClient = nullptr;
    QComboBox* pedtClnt = nullptr;
    QLineEdit* edtNo = nullptr;
    QDateEdit* dateNo = nullptr;
    QLineEdit* CurreyEdt = nullptr;
    QComboBox* pedtMode = nullptr;
    QComboBox* dxpedtMan = nullptr;
    QComboBox* pedtCltType = nullptr;
    QComboBox* dxpedtPlace = nullptr;
    QLineEdit* edtRemark = nullptr;
    QCheckBox* ChkAudit = nullptr;
    SalesCreditPanel* PanelShowRemain = nullptr;
};
