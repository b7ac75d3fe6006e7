#pragma once

#include "core/documents/ComeInInput.h"
#include "core/documents/ComeInLine.h"
#include "core/documents/PagedBillWindow.h"
#include "stock/StockBillRules.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;

// What one member of the purchase and stock frame hands it, besides its
// StockBillKind (table kind, number, counter, stock remark, messages,
// guards). Everything not listed here is the frame's and alike for every
// member. Header controls are named as the frame names them:
//   pedtSupply supplier, pedtCltType business type, edtNo number,
//   pedtPlace warehouse, CurreyEdt amount, pedtMode invoice type,
//   dateNo date, edRecDate due date, dxpedtMan staff member,
//   edtContract contract, edtRemark remark, cboxFinFlag settled,
//   ChkAudit audited.
struct StockFrameDesign {
    const StockBillKind* kind = nullptr;
    QString objectName;
    QString caption;
    QString title; // the title on the header band
    // Label texts by control name; a control missing here keeps the goods receipt's label.
    QHash<QString, QString> labels;
    // Controls (with their labels) kept but not shown; they still hold the
    // values the save writes (a hidden supplier keeps its first item).
    QSet<QString> hiddenFields;
    // Shown fields close up left to right, four to a row, so the fields a
    // member hides leave no holes in its header.
    bool packHeader = false;
    // Grid columns not shown (see StockFrameColumn).
    QList<int> hiddenColumns;
    // The line editor's mode and whether it gets the warehouse when a line
    // is added (it always gets it when one is changed).
    int editorMode = 2;
    bool placeOnNewLine = false;
    QString statusNew = QStringLiteral("状态: 新建进货单");
    QString statusLoaded = QStringLiteral("状态:查阅历史");
    // Tool-bar hints.
    QString newHint = QStringLiteral("新建进货单(Ctrl+N)");
    QString saveHint = QStringLiteral("确认进货开单(Ctrl+S)");
    QString retryHint = QStringLiteral("进货单重置(Ctrl+Z)");
    QString deleteHint = QStringLiteral("采购单删除(Shift+Del)");
    QString lineWord = QStringLiteral("进货明细记录");
    // %1 the number.
    QString deleteQuestion = QStringLiteral("是否确认删除进货开单号为: %1 的记录?");
    // %1 the warehouse, %2 the product's name (its size/model text, 规格,
    // when deleteLineNamesSpecs is set).
    QString deleteLineQuestion = QStringLiteral("是否确认删除从仓库 [%1] 入库货商品 [%2] 的记录?");
    bool deleteLineNamesSpecs = false;
    // A member whose header lives in a table of its own hands the frame its
    // document; by default the frame keeps a StockBillDocument of the kind.
    std::function<std::unique_ptr<StockBillDocument>(TdmPublic&)> makeDocument;
    // The delete first loads the stored document by its typed number.
    bool reloadBeforeDelete = true;
    // Audit first reloads the stored document by its number.
    bool reloadBeforeAudit = true;
};

// The grid columns of every member, in order.
enum StockFrameColumn {
    ColProductNo,
    ColName,
    ColSpecs,
    ColBatch,
    ColBatDate,
    ColUnit,
    ColPrice,
    ColTaxRate,
    ColQuantity,
    ColTax,
    ColGoods,
    ColTotal,
    ColOrderNo,
    ColItem,
    ColReturned,
    StockFrameColumnCount
};

// The purchase and stock document window: goods receipt, goods-in,
// material return, stock loss, requisition, transfer, and more loosely the
// purchase order and return. A member is a subclass that hands the frame a
// StockFrameDesign and adds its own commands (addMemberCommand); it copies no
// window code. The rules and storage are StockBillDocument's.
//
// Public interface used by other windows (through the main window's getters):
//   LoadBillByID / LoadBillByNo (invokable), the line interface of
//   ComeInLineOwner (the line editor), and the commands below.
class StockBillFrame : public PagedBillWindow, public ComeInLineOwner {
    Q_OBJECT
public:
    StockBillFrame(const StockFrameDesign& design, QWidget* parent = nullptr);
    ~StockBillFrame() override;

    const StockFrameDesign& design() const { return m_design; }
    StockBillDocument& document() { return m_doc; }
    const StockBillDocument& document() const { return m_doc; }

    void LoadSuppliers();
    void LoadStaff();
    // The supplier's ID, "1" when the text names no supplier.
    QString SupplierID() const;
    QString PlaceID() const;
    void NewBill();
    QString NextBillNumber() const;
    bool ShowPriorNext(int direction);
    bool HasChanged() const;
    bool AskSaveChanges();
    void RefreshLines();
    // The exact sum of a grid column over the visible lines.
    Money ColumnSum(int column) const;
    bool NumberExists(const QString& number) const;
    // The member's delete guards; says why when it refuses.
    virtual bool CanDeleteBill();
    void SetEditable(bool editable);
    // Repaints the shaded header band (DocumentHeader draws it).
    void PaintBoxPaint();
    // The supplier's phone, fax, contact and mobile, for printing.
    void LoadSupplierContact();
    QStringList supplierContact() const { return m_contact; }

    // Commands, as the tool bar and keys run them.
    bool Save();
    void Retry();
    void DeleteBill();
    void Audit();
    void NewLine();
    void EditLine();
    void DeleteFocusedLine();
    virtual void Print();

    // The line interface (rows are visible rows).
    int RowToIndex(int row) const;
    bool AddLine(const tagComeInSub& line) override;
    bool ChangeLine(int row, const tagComeInSub& line) override;
    void DeleteLine(int row) override;
    Neighbours ShowLine(int row) override;
    tagComeInSub LineOfRow(int row) const override;
    int FindProduct(const QString& productId) const override;
    int LineCount() const override;

    // The printed document's variables and one record per visible line.
    QHash<QString, QString> printVariables() const;
    QList<QHash<QString, QString>> printRows() const;

    // The editor while it is open, so ShowLine can hand it a row.
    TfrmComeInInput* openEditor() const { return m_editor; }

protected:
    // Header values of a member's own controls that its change test compares too.
    virtual QStringList memberSnapshot() const { return {}; }
    // What the amount box shows: by default the sum of the lines' totals.
    virtual Money shownAmount() const { return ColumnSum(ColTotal); }
    // A member's own tool-bar command, placed before the audit button.
    QAction* addMemberCommand(const QString& name, const QString& text, const QString& hint,
                              CommandUse use, std::function<void()> run);
    void updateCommands() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildHeader();
    void buildCommands();
    void loadPickLists();
    void showHeader();
    void readHeader();
    bool loadDocument(BillFind find, const QString& key) override;
    void afterLoad() override;
    void setAuditedView(bool audited);
    void colourSettled();
    DocumentSnapshot snapshot() const;
    bool searchList(QComboBox* box, QWidget* next);
    void runEditor(int row);
    QLabel* labelled(QWidget* control, const char* defaultLabel);

    StockFrameDesign m_design;
    std::unique_ptr<StockBillDocument> m_ownDoc;
    StockBillDocument& m_doc;
    QPointer<TfrmComeInInput> m_editor;
    QStringList m_contact;
    QHash<QWidget*, QLabel*> m_labels;
    QWidget* m_headerPaint = nullptr;

public:
    // The controls, named as the frame names them (tests fill them).
    QComboBox* pedtSupply = nullptr;
    QComboBox* pedtCltType = nullptr;
    QLineEdit* edtNo = nullptr;
    QComboBox* pedtPlace = nullptr;
    QLineEdit* CurreyEdt = nullptr;
    QComboBox* pedtMode = nullptr;
    QDateEdit* dateNo = nullptr;
    QDateEdit* edRecDate = nullptr;
    QComboBox* dxpedtMan = nullptr;
    QLineEdit* edtContract = nullptr;
    QLineEdit* edtRemark = nullptr;
    QCheckBox* cboxFinFlag = nullptr;
    QCheckBox* ChkAudit = nullptr;
    QLabel* lblTitle = nullptr;
};
