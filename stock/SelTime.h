#pragma once

#include "stock/StoreCostRules.h"

#include <QDialog>

class QComboBox;
class QPushButton;

// "选择计算时间": the range of days of the current month the storage cost is
// computed for. Its days start after the first stored day, so a month start
// set by hand stays; OK is offered only while both days are chosen.
class TfrmSelTime : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSelTime(QWidget* parent = nullptr);

    // Fills both lists for the month of `today` from what the month holds.
    void LoadDays(const StoreCost::StoredDays& stored, const QDate& today);

    // The chosen days; 0 when none is chosen.
    int BeginDay() const;
    int EndDay() const;
    // Chooses a day in a list (0 clears the choice); false when it is not offered.
    bool SetBeginDay(int day);
    bool SetEndDay(int day);

    QComboBox* beginBox() const { return m_begin; }
    QComboBox* endBox() const { return m_end; }
    QPushButton* okButton() const { return m_ok; }

private:
    void updateOk();

    QComboBox* m_begin = nullptr;
    QComboBox* m_end = nullptr;
    QPushButton* m_ok = nullptr;
};
