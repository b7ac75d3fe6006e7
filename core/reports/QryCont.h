#pragma once

#include "core/reports/ReportConditions.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;

// "选择查看范围": the period and, by the caller's mode, the suppliers,
// clients, products or product types and warehouses, accounts, or merchants
// and income/expense types a report looks at. The caller creates it, sets
// the mode, runs it and reads result() after OK; a new dialog starts fresh.
class TfrmQryCont : public QDialog {
    Q_OBJECT
public:
    explicit TfrmQryCont(QWidget* parent = nullptr);

    // Shows the mode's page at the mode's height (modes 0-5, 7, 8).
    void SetMode(int mode);
    int page() const;

    // A pick button (Tag 0-7): the pick list of its kind; on OK its name
    // field and working list take the ticked rows.
    void spClientClick(int tag);
    // A type button (Tag 2 product types, 8 income/expense types).
    void spTypeClick(int tag);
    // Every check box ends here: pick buttons follow their boxes, an
    // unticked box's name field empties.
    void SyncChecks();
    // "确定": the period (swapped when reversed) and the ticked lists of the page.
    void btnO_YesClick();

    // The results after OK.
    const ReportConditions& conditions() const { return m_result; }
    // The twenty condition texts: working lists 0-9, results 10-19.
    QString CondValue(int slot) const { return m_slots.value(slot); }

    QDateEdit* dpO_prior = nullptr;
    QDateEdit* dpO_Next = nullptr;
    QStackedWidget* Notebook1 = nullptr;
    QPushButton* btnO_Yes = nullptr;
    QPushButton* btnO_Cancel = nullptr;

    // One condition row: its box, name field and pick button, by the Part's names.
    QCheckBox* box(const QString& name) const;
    QLineEdit* edit(const QString& name) const;
    QToolButton* pickButton(const QString& name) const;

private:
    struct Row {
        int page;
        QCheckBox* box;
        QLineEdit* edit;
        QToolButton* button;
        int slot;           // working slot
        bool typeTree;      // the button opens the type tree, not the pick list
        QStringList names;  // as picked, verbatim
        QString shownNames; // what the pick put into the field
    };
    void addRow(int page, const char* boxName, const char* caption, const char* editName,
                const char* buttonName, int tag, int slot, bool typeTree, bool editable);
    Row* rowOfSlot(int slot);
    // The row's chosen names, as a list: the pick's, or the words typed over them.
    QStringList namesOf(const Row& row) const;
    void boxClicked(QCheckBox* box);

    QList<Row> m_rows;
    QList<QWidget*> m_pages;
    QStringList m_slots;
    ReportConditions m_result;
};
