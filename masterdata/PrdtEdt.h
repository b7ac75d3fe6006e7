#pragma once

#include "masterdata/ProductRecord.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

// "商品资料编辑": one product with its extra units and picture. A new product
// keeps the dialog open for the next; an edit closes it after the save.
class TFrmPrdtEdt : public QDialog {
    Q_OBJECT
public:
    enum Mode { NewMode = 5, EditMode = 6 };

    explicit TFrmPrdtEdt(QWidget* parent = nullptr);

    void StartNew(const QString& typeCode, const QString& typePath);
    void StartEdit(const QString& productId, const QString& typeCode, const QString& typePath);
    // A new product keyed as a variant of the grid's last row.
    void TakeVariantOf(const QString& number, const QString& name, const QString& specs,
                       const QString& unit);

    void FillPickLists();
    void ClearFields();
    void LoadUnits();
    bool CheckInput();
    // "确定(&Y)": checks, asks, saves; false when nothing was saved.
    bool btnOKClick();
    // The picture chosen with the open button (or by a test).
    void ChoosePicture(const QString& path);
    void SavePictureAs(const QString& path);
    // Leaving the name field fills the mnemonic.
    void NameLeft();

    // Called after each answered save question, so the window reloads its list.
    std::function<void()> saved;

    Mode mode() const { return m_mode; }
    QString productId() const { return m_record.id; }

    QLabel* lblPath = nullptr;
    QLineEdit* edtNo = nullptr;
    QLineEdit* edtName = nullptr;
    QLineEdit* edtBarCode = nullptr;
    QLineEdit* edtSpecs = nullptr;
    QComboBox* cbbAttribute = nullptr;
    QComboBox* cbbUnit = nullptr;
    QComboBox* cbbUnit1 = nullptr;
    QLineEdit* edtRate1 = nullptr;
    QComboBox* cbbUnit2 = nullptr;
    QLineEdit* edtRate2 = nullptr;
    QLabel* imgPicture = nullptr;
    QPushButton* btnOpenPicture = nullptr;
    QPushButton* btnSavePicture = nullptr;
    QPlainTextEdit* memRemark = nullptr;
    QComboBox* cbbKind = nullptr;
    QTabWidget* pages = nullptr;
    QLineEdit* edtSellPrice = nullptr;
    QLineEdit* edtCostPrice = nullptr;
    QLineEdit* edtMinOutPrice = nullptr;
    QLineEdit* edtMaxInPrice = nullptr;
    QLineEdit* edtUpLimit = nullptr;
    QLineEdit* edtLowLimit = nullptr;
    QLineEdit* edtSafeNum = nullptr;
    QCheckBox* chkLimit = nullptr;
    QLineEdit* edtPriDay = nullptr;
    QLineEdit* edtSafDay = nullptr;
    QLineEdit* edtSimBatNum = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool readFields(ProductRecord& record);
    void showRecord(const ProductRecord& record);

    Mode m_mode = NewMode;
    ProductRecord m_record;
    QString m_storedNumber;
    QString m_pictureFile;
};
