/*
 * Builds one row of a query-condition page in a grid layout: a checkbox in column 0, an operator
 * list in column 1 for comparisons, and one editor in column 2. The editor is a date input for
 * date conditions, a line edit for comparisons or conditions with nothing to pick, and otherwise a
 * combo box with fixed items or with entries given later through setEntries. followCheck enables
 * the editors from the tick, or keeps them enabled for alwaysEnabled conditions. input gathers the
 * tick, text, operator, date and chosen value into one QryInput.
 */
#include "masterdata/QryConditionRow.h"

#include "core/widgets/DateInput.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLineEdit>

QryConditionRow::QryConditionRow(const QryCondition& condition, QryOperators operators,
                                 QWidget* page, QGridLayout* grid, int row)
    : m_condition(condition) {
    m_check = new QCheckBox(condition.caption, page);
    grid->addWidget(m_check, row, 0);
    switch (condition.match) {
    case QryMatch::DateAfter:
    case QryMatch::DateBefore:
        m_date = new DateInput(page);
        m_date->setCalendarPopup(true);
        m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        grid->addWidget(m_date, row, 2);
        break;
    case QryMatch::Comparison:
        m_operators = new QComboBox(page);
        m_operators->addItems(QryPages::operatorItems(operators));
        m_operators->setEditable(false);
        grid->addWidget(m_operators, row, 1);
        m_line = new QLineEdit(page);
        grid->addWidget(m_line, row, 2);
        break;
    default:
        if (condition.pick == QryPick::None) {
            m_line = new QLineEdit(page);
            grid->addWidget(m_line, row, 2);
        } else {
            m_list = new QComboBox(page);
            m_list->setEditable(condition.editable);
            m_list->setInsertPolicy(QComboBox::NoInsert);
            if (condition.pick == QryPick::Fixed)
                m_list->addItems(condition.fixedItems);
            grid->addWidget(m_list, row, 2);
        }
        break;
    }
    // The comparison edits used with GreaterEqualLess operators start at "0".
    if (m_line && operators == QryOperators::GreaterEqualLess &&
        condition.match == QryMatch::Comparison)
        m_line->setText(QStringLiteral("0")); // the calculator edits start at 0
}

// Every constructor branch creates exactly one of the three editors; the order of the checks
// decides which is answered.
QWidget* QryConditionRow::editor() const {
    if (m_line)
        return m_line;
    if (m_list)
        return m_list;
    return m_date;
}

// Names and ids are parallel by index, and chosenEntry's index is looked up in m_ids. A row
// without a combo ignores the call.
void QryConditionRow::setEntries(const QStringList& names, const QVariantList& ids) {
    if (!m_list)
        return;
    m_list->clear();
    m_list->addItems(names);
    m_ids = ids;
}

// followCheck disables the editors because the box was just unticked, unless the condition is
// alwaysEnabled. startsEnabled then enables the editor again, but not the operator list.
void QryConditionRow::reset() {
    m_check->setChecked(false);
    if (m_operators && m_operators->count() > 0)
        m_operators->setCurrentIndex(0);
    if (m_list && m_list->count() > 0)
        m_list->setCurrentIndex(0);
    followCheck();
    if (m_condition.startsEnabled)
        editor()->setEnabled(true);
}

void QryConditionRow::followCheck() {
    const bool on = m_check->isChecked() || m_condition.alwaysEnabled;
    if (QWidget* edit = editor())
        edit->setEnabled(on);
    if (m_operators)
        m_operators->setEnabled(on);
}

// An editable combo counts only text that exactly matches an item. The current index is kept when
// its item text equals the typed text; otherwise the first exact match is used, and -1 if none
// matches. With items "A" and "B", the current item "A" and "B" typed, the answer is 1.
int QryConditionRow::chosenEntry() const {
    if (!m_list)
        return -1;
    if (!m_list->isEditable())
        return m_list->currentIndex();
    const QString typed = m_list->currentText();
    if (m_list->currentIndex() >= 0 && m_list->itemText(m_list->currentIndex()) == typed)
        return m_list->currentIndex();
    return m_list->findText(typed, Qt::MatchExactly);
}

QString QryConditionRow::text() const {
    if (m_line)
        return m_line->text();
    if (m_list)
        return m_list->currentText();
    return {};
}

// An operator list with no current item gives 0. A CodePosition condition takes the entry index
// itself, possibly -1. A RecordId condition takes the id at that index only when the index lies
// inside m_ids, otherwise value keeps its default.
QryInput QryConditionRow::input() const {
    QryInput in;
    in.ticked = m_check->isChecked();
    in.text = text();
    if (m_operators)
        in.op = qMax(0, m_operators->currentIndex());
    if (m_date)
        in.date = m_date->date();
    const int entry = chosenEntry();
    if (m_condition.match == QryMatch::CodePosition)
        in.value = entry;
    else if (m_condition.match == QryMatch::RecordId && entry >= 0 && entry < m_ids.size())
        in.value = m_ids.at(entry);
    return in;
}
