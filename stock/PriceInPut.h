#pragma once

#include "stock/PriceChangeStore.h"

#include <QDialog>

class DropDownEdit;
class QButtonGroup;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class TdmPublic;
class TfmPopupTree;

// The re-pricing bill as its line editor sees it; indexes are grid rows.
// A change or delete of a line that a later re-pricing of its product
// overtook is refused by the bill (it says why) and answers false.
class PriceLineOwner {
public:
    virtual ~PriceLineOwner() = default;
    virtual void AddLine(const tabRecPriceControl& line) = 0;
    virtual bool ChangeLine(int index, const tabRecPriceControl& line) = 0;
    virtual bool DeleteLine(int index) = 0;
    // Focuses the row in the bill and hands its line to the open editor.
    virtual void ShowLine(int index) = 0;
    virtual int LineCount() const = 0;
    // The focused row; -1 when there is none.
    virtual int CurrentIndex() const = 0;
};

// "货存调价": the modal dialog in which the lines of the re-pricing bill are
// typed: a product with its stock on hand, current cost and sale price, and
// the new cost.
class TfrmPriceInPut : public QDialog {
    Q_OBJECT
public:
    TfrmPriceInPut(TdmPublic& dm, PriceLineOwner* owner, QWidget* parent = nullptr);
    ~TfrmPriceInPut() override;

    // Shows a line in change mode (the owner's ShowLine calls it).
    void InitEdit(int index, const tabRecPriceControl& line);
    // Asks the owner to show a line and offers up and down as far as there are lines.
    void ShowLineAt(int index);
    void SetEditMode(bool change);
    void ClearLine();
    // Takes a product with its stock on hand and prices; the new cost starts
    // at the current one. False when there is no such product.
    bool TakeProduct(qint64 productId);
    // Looks the typed text up in the chosen key: one product is taken,
    // several or none open the drop-down.
    void FindProduct();
    void btnYesClick();
    void btnDeleteClick();
    void moveRow(int step);

    const tabRecPriceControl& line() const { return m_line; }
    bool isChangeMode() const { return m_change; }
    int index() const { return m_index; }

    // The controls, named as the dialog names them (tests fill them).
    QButtonGroup* searchField = nullptr;
    DropDownEdit* pedtProduct = nullptr;
    QLineEdit* edtCurCost = nullptr;
    QLineEdit* edtSellPrice = nullptr;
    QLineEdit* edtNewCost = nullptr;
    QLineEdit* edtQuantity = nullptr;
    QRadioButton* rbNew = nullptr;
    QRadioButton* rbChange = nullptr;
    QToolButton* btnUp = nullptr;
    QToolButton* btnDown = nullptr;
    QPushButton* btnDelete = nullptr;
    QPushButton* btnYes = nullptr;
    QPushButton* btnClose = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void showLineValues();
    void setModeSilently(bool change);

    TdmPublic& m_dm;
    PriceLineOwner* m_owner;
    TfmPopupTree* m_products = nullptr;
    tabRecPriceControl m_line;
    int m_index = -1;
    bool m_change = false;
    bool m_typed = false;
    bool m_switching = false;
};
