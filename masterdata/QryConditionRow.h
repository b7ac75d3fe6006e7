#pragma once

#include "masterdata/DBQryFilter.h"

#include <QString>
#include <QStringList>
#include <QVariant>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGridLayout;
class QLineEdit;
class QWidget;

// One condition of a filter page on screen: its check box, the operator list
// of a comparison and one editor (text, pick list or date), placed on a row
// of the page's grid. It reads itself back as a QryInput.
class QryConditionRow {
public:
    QryConditionRow(const QryCondition& condition, QryOperators operators, QWidget* page,
                    QGridLayout* grid, int row);

    const QryCondition& condition() const { return m_condition; }
    QCheckBox* check() const { return m_check; }
    QComboBox* operators() const { return m_operators; }
    QLineEdit* lineEdit() const { return m_line; }
    QComboBox* list() const { return m_list; }
    QDateEdit* dateEdit() const { return m_date; }
    // The editor that takes the focus when its value is refused.
    QWidget* editor() const;

    // Entries of a pick list; `ids` one per entry, empty for lists by position.
    void setEntries(const QStringList& names, const QVariantList& ids = {});
    // The defaults of a page set-up: first entry, first operator, nothing ticked.
    void reset();
    // Editors follow the check box, unless the condition keeps them enabled.
    void followCheck();

    QryInput input() const;
    // The text of the editor (a list's shown text).
    QString text() const;

private:
    // The chosen entry: the current item, or the item whose text equals what
    // was typed into an editable list; -1 when none.
    int chosenEntry() const;

    QryCondition m_condition;
    QCheckBox* m_check = nullptr;
    QComboBox* m_operators = nullptr;
    QLineEdit* m_line = nullptr;
    QComboBox* m_list = nullptr;
    QDateEdit* m_date = nullptr;
    QVariantList m_ids;
};
