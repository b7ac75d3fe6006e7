#pragma once

#include <QDateEdit>

// The date field every window uses. Qt's date editor inserts a typed digit at
// the cursor, so a clerk who clicks into the year and types "2024" makes
// "22026", which it drops: the year stayed while month and day were taken.
// Here a digit typed with nothing selected replaces the section under the
// cursor, and a date typed in one go ("2024-03-05", "2024/3/5", "20240305",
// "2024年3月5日") lands in year, month and day whatever the separator: a
// separator moves to the next section, except right after a section filled
// itself and moved on already. Typed over the whole text, it starts in the
// first section. Tab and Shift+Tab leave the field in one press, as they
// leave every other field; the arrow keys and the separators move between
// year, month and day.
class DateInput : public QDateEdit {
public:
    explicit DateInput(QWidget* parent = nullptr);
    explicit DateInput(const QDate& date, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    // Digits typed into the current section since it was entered.
    bool m_typing = false;
    // The last digit filled its section and Qt moved to the next one.
    bool m_advanced = false;
};
