#pragma once

#include "core/ledger/MyDataStruct.h"

#include <QDialog>

class DropDownEdit;
class QButtonGroup;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class TdmPublic;
class TfmPopupTree;

// A bill whose component lines the editor hands back; rows are visible rows.
class RecPrdtLineOwner {
public:
    virtual ~RecPrdtLineOwner() = default;
    virtual void AddLine(const tagRecPrdt& line) = 0;
    virtual void ChangeLine(int row, const tagRecPrdt& line) = 0;
    virtual void DeleteLine(int row) = 0;
    struct Neighbours {
        bool prior = false;
        bool next = false;
    };
    // Shows the row in the bill and hands it to the open editor.
    virtual Neighbours ShowLine(int row) = 0;
    virtual int LineCount() const = 0;
};

// "组装记录编辑": the modal dialog in which the component lines of the
// assembly bill are entered and changed, one after the other. Products are
// only those stocked in the bill's warehouse.
class TfrmRecPrdtInput : public QDialog {
    Q_OBJECT
public:
    TfrmRecPrdtInput(TdmPublic& dm, RecPrdtLineOwner* owner, QWidget* parent = nullptr);
    ~TfrmRecPrdtInput() override;

    // Kind 5 is the assembly bill; the warehouse is fixed to the bill's.
    void InitNew(int kind, const QString& placeId);
    void InitEdit(int row, const tagRecPrdt& line);
    // Looks up the typed product text in the chosen key among the
    // warehouse's products: one hit or an exact one is taken, otherwise the
    // drop-down opens.
    void FindProduct();
    void TakeProduct(const QString& id, const QString& number, const QString& name,
                     const QString& specs, const QString& unit, Money costPrice);
    void SetEditMode(bool change);
    void ClearLine();
    void btnYesClick();
    void btnDeleteClick();
    void moveRow(int step);

    const tagRecPrdt& line() const { return m_line; }
    bool isChangeMode() const { return m_change; }
    int row() const { return m_row; }

    // The controls, named as the dialog names them (tests fill them).
    QComboBox* cbPlace = nullptr;
    DropDownEdit* pedtDuct = nullptr;
    QButtonGroup* searchField = nullptr;
    QComboBox* cbbUnit = nullptr;
    QLineEdit* cedtPrice = nullptr;
    QLineEdit* cedtNumber = nullptr;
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
    void loadPlaces();
    void productPicked(bool accepted);
    void rebuildUnits(Money price);
    void showNeighbours(RecPrdtLineOwner::Neighbours neighbours);
    // The filter of the drop-down: the warehouse's products, and the last typed prefix.
    void loadDropDown();

    TdmPublic& m_dm;
    RecPrdtLineOwner* m_owner;
    TfmPopupTree* m_products = nullptr;
    tagRecPrdt m_line;
    QString m_placeId;
    QString m_prefix;
    int m_row = -1;
    bool m_change = false;
    bool m_picked = false;
    bool m_typed = false;
    bool m_shown = false;
};
