#pragma once

#include "core/documents/SaleLine.h"

#include <QDialog>

class DropDownEdit;
class QButtonGroup;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class TdmPublic;
class TfmPopupTree;

// "销售记录编辑": the one dialog in which the lines of the four sales
// documents are entered and changed. Mode 0 sales order, 1 sales bill, 2
// sales return, 3 cash sale. It hands finished lines to its document through
// the SaleLineOwner interface and stays open for the next line.
class TfrmSaleInput : public QDialog {
    Q_OBJECT
public:
    TfrmSaleInput(TdmPublic& dm, SaleLineOwner* owner, QWidget* parent = nullptr);
    ~TfrmSaleInput() override;

    void InitNew(const QString& clientId, const QString& placeId, int mode);
    void InitEdit(int row, const tagSaleSub& line);
    // true: change mode ("修改"), false: new mode ("新增").
    void SetEditMode(bool change);
    void ClearLine();
    // The typed product text looked up in the chosen search field.
    void SearchProduct();
    // Takes a product (as the drop-down or the typed search found it).
    struct ProductRow {
        QString id, name, number, unit, specs;
        Money sellPrice, costPrice;
    };
    void TakeProductRow(const ProductRow& row, bool fromDropDown);
    void LookupRebate();
    // The batch button: the product's open batches (kind 6) or, in mode 2, its sales (kind 7).
    void ChooseBatch();
    void btnYesClick();
    void btnDeleteClick();
    void moveRow(int step);

    const tagSaleSub& line() const { return m_line; }
    int mode() const { return m_mode; }
    int row() const { return m_row; }
    bool isChangeMode() const { return m_change; }

    // The controls, named as the dialog names them (tests fill them).
    DropDownEdit* pedtDuct = nullptr;
    QButtonGroup* searchField = nullptr;
    QComboBox* cbbUnit = nullptr;
    QLineEdit* cedtPrice = nullptr;
    QDoubleSpinBox* dxedtTaxRate = nullptr;
    QLineEdit* cedtRebate = nullptr;
    QLineEdit* edtBatchNo = nullptr;
    QToolButton* btnBatch = nullptr;
    QLineEdit* edtVildDate = nullptr;
    QLineEdit* cedtNumber = nullptr;
    QLineEdit* number1 = nullptr;
    QPushButton* btnYes = nullptr;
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
    void rebuildUnits();
    void updatePieces();
    void showNeighbours(SaleLineOwner::Neighbours neighbours);
    bool refuse(const QString& text, QWidget* focus);

    TdmPublic& m_dm;
    SaleLineOwner* m_owner;
    TfmPopupTree* m_products = nullptr;
    tagSaleSub m_line;
    int m_mode = 1;
    QString m_clientId;
    QString m_placeId;
    int m_row = -1;
    bool m_change = false;
    bool m_picked = false;
    bool m_typed = false;
    bool m_shown = false;
};
