#pragma once

#include "core/documents/ComeInLine.h"
#include "core/pickers/PickerFilter.h"

#include <QDialog>
#include <QList>

class DropDownEdit;
class QButtonGroup;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class TdmPublic;
class TfmPopupTree;

// How the line editor looks and checks for one kind of purchase or stock
// document. Outgoing kinds issue every line from a batch, so their batch can
// only be picked, never typed.
struct ComeInEditorMode {
    int mode = 2;
    QString caption;
    bool taxShown = true;
    bool batchShown = true;       // batch and valid date
    bool batchTyped = true;       // false: the batch comes from the pick list only
    bool checksBatchFree = false; // the quantity must fit the picked batch's free quantity
};

// The editor's modes: 1 purchase order, 2 goods receipt, 3 purchase return,
// 4 goods-in, 7 transfer, 8 requisition, 9 material return, 11 stock loss.
// An unknown mode edits as the goods receipt.
const ComeInEditorMode& ComeInEditorModeOf(int mode);

// "商品记录编辑": the one dialog in which the lines of the purchase and stock
// documents are entered and changed. It keeps one working line and hands it
// to the owner handed in at construction (never looked up); while adding it
// stays open for the next line, while changing it steps through the owner's
// rows. Without an owner it edits but hands nothing over.
class TfrmComeInInput : public QDialog {
    Q_OBJECT
public:
    TfrmComeInInput(TdmPublic& dm, ComeInLineOwner* owner, QWidget* parent = nullptr);
    ~TfrmComeInInput() override;

    // Prepares adding; every owner calls it first, also before InitEdit. The
    // warehouse (may be empty) limits the product and batch lists.
    void InitNew(const QString& placeId, int mode);
    // Prepares changing the row from a copy of its line.
    void InitEdit(int row, const tagComeInSub& line);
    void ArrangeForMode(int mode);
    void ClearLine();
    // The typed product text looked up in the field the lookup radio names.
    void LookupProduct();
    struct FoundProduct {
        QString id, name, number, unit, specs;
        Money costPrice;
    };
    void TakeFoundProduct(const FoundProduct& product);
    // A product taken from the drop-down: another product drops the old source and batch.
    void TakeDropDownProduct(const FoundProduct& product);
    void BuildUnitList();
    // true: changing the current row ("修改"), false: adding ("新增").
    void SetEditMode(bool change);
    void ShowRow(int row);
    // The checks before a line is handed over; false when one refused (and said why).
    bool ValidateLine();
    void btnOKClick();
    void btnDeleteClick();
    void ChooseBatch();
    void moveRow(int step);

    const tagComeInSub& line() const { return m_line; }
    int mode() const { return m_mode.mode; }
    int row() const { return m_row; }
    bool isChanging() const { return m_change; }
    const PickerFilter& productFilter() const { return m_filter; }
    const QList<PriceRec>& units() const { return m_units; }

    // The controls, named as the dialog names them (tests fill them).
    DropDownEdit* pedtDuct = nullptr;
    QButtonGroup* rgSearch = nullptr;
    QComboBox* cbbUnit = nullptr;
    QLineEdit* cedtPrice = nullptr;
    QLabel* lblTaxRate = nullptr;
    QLineEdit* dxedtTaxRate = nullptr;
    QLineEdit* cedtNumber = nullptr;
    QLabel* lblBatch = nullptr;
    QLineEdit* edtBatchNo = nullptr;
    QToolButton* btnBatch = nullptr;
    QLabel* lblVildDate = nullptr;
    QDateEdit* edtVildDate = nullptr;
    QLineEdit* edtItemNo = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnClose = nullptr;
    QPushButton* btnDelete = nullptr;
    QToolButton* btnUp = nullptr;
    QToolButton* btnDown = nullptr;
    QRadioButton* rbNew = nullptr;
    QRadioButton* rbChange = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void productPicked(bool accepted);
    void showProductText();
    void showNeighbours(ComeInLineOwner::Neighbours neighbours);
    bool refuse(const QString& text, QWidget* focus);
    void setModeRadio(bool change);
    PickerFilter stockedFilter() const;

    TdmPublic& m_dm;
    ComeInLineOwner* m_owner;
    TfmPopupTree* m_products = nullptr;
    ComeInEditorMode m_mode;
    tagComeInSub m_line;
    QList<PriceRec> m_units;
    PickerFilter m_filter;
    QString m_placeId;
    int m_row = -1;
    bool m_change = false;
    bool m_picked = false;
    bool m_armed = false;
};
