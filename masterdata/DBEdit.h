#pragma once

#include "masterdata/DBEditRules.h"
#include "masterdata/RecPrdtPop.h"

#include <QDialog>
#include <QHash>
#include <QPointer>

class DropDownEdit;
class QPushButton;
class QStackedWidget;

// "TfrmDBEdit": the record editor of the list window's master tables
// (warehouses, clients, suppliers, carriers, quality records, price
// enquiries, cash and bank accounts, POS terminals, piece-work steps), one
// page per list mode. Bill windows reach it through the window registry to
// add a client.
//
// Calling order: set RecordID, IsNew (and FromList, ClientClass,
// StepProductName where needed); SetMode; the caption from GetModeCaption
// (SetMode already sets it); FillPickLists; ClearPage for a new record or
// LoadRecord for an edit; set Mode; run it modally.
class TfrmDBEdit : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString RecordID MEMBER RecordID)
    Q_PROPERTY(bool IsNew MEMBER IsNew)
    Q_PROPERTY(bool FromList MEMBER FromList)
    Q_PROPERTY(int Mode MEMBER Mode)
    Q_PROPERTY(QString ClientClass MEMBER ClientClass)
    Q_PROPERTY(QString StepProductName MEMBER StepProductName)
    Q_PROPERTY(QString StepProduct MEMBER StepProduct)
public:
    explicit TfrmDBEdit(QWidget* parent = nullptr);
    ~TfrmDBEdit() override;

    QString RecordID;
    bool IsNew = true;
    // A list window refreshes after each save and keeps a new-record dialog
    // open for the next one; a bill window sets it false.
    bool FromList = true;
    int Mode = 0;
    QString ClientClass;
    QString StepProductName;
    // The piece-work page's chosen product number.
    QString StepProduct;

    Q_INVOKABLE void SetMode(int mode);
    Q_INVOKABLE QString GetModeCaption(int mode) const;
    Q_INVOKABLE void FillPickLists(int mode);
    Q_INVOKABLE void ClearPage(int mode);
    // False when the record cannot be read (the page then stays empty).
    Q_INVOKABLE bool LoadRecord(int mode);

    // OK of every page: checks, then the save, then the list.
    void btnOKClick();
    // Creates the drop-down pickers of the enquiry and step pages.
    void FormShow();

    // The shown page's controls, by field key (the column they write).
    QWidget* field(const QString& key) const;
    QString fieldText(const QString& key) const;
    void setFieldText(const QString& key, const QString& text);
    // Chooses the entry of a list field by its text; false when it has none.
    bool chooseEntry(const QString& key, const QString& text);
    QStringList entries(const QString& key) const;
    QPushButton* okButton() const;
    QPushButton* cancelButton() const;
    QStackedWidget* notebook() const { return m_notebook; }
    QWidget* page(int mode) const;
    DropDownEdit* productEdit() const;
    TfrmRecPrdtPop* productPop() const { return m_prdtPop; }
    TFrmWorkAdd* workPicker() const { return m_workAdd; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct PageWidgets {
        QWidget* page = nullptr;
        QHash<QString, QWidget*> fields;
        QPushButton* ok = nullptr;
        QPushButton* cancel = nullptr;
    };

    // Page building and field access (DBEditForm.cpp).
    void buildPages();
    QWidget* buildPage(int mode);
    const PageWidgets* shown() const;
    int shownMode() const { return m_pageMode; }
    EditValues collect() const;
    void focusField(const QString& key);
    void focusFirstField();
    bool moveToNextField(QObject* from);
    void fillNames(const QString& key, const QString& statement, bool withIds);
    QString amountText(const QVariant& value) const;

    // The enquiry and step pages' product edits.
    void productPicked(bool accepted);
    void productLeft();
    void lookUpTypedProduct();
    void workProductPicked(bool accepted);
    void trackProductChosen(int index);
    bool findSupplier();

    int okMode() const { return Mode != 0 ? Mode : m_pageMode; }
    void reloadList(const QString& id);

    QStackedWidget* m_notebook = nullptr;
    QHash<int, PageWidgets> m_pages;
    int m_pageMode = 0;
    QString m_loadedNo;
    QString m_productId; // the enquiry page's picked product
    bool m_productTyped = false;
    QPointer<TfrmRecPrdtPop> m_prdtPop;
    QPointer<TFrmWorkAdd> m_workAdd;
};
