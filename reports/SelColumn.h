#pragma once

#include <QDialog>
#include <QStringList>

class QListWidget;

// "设置显示列": ticks the grid columns a report shows, kept per user and
// window number in tabVisiCol ("SetCol_" + account + "_" + window number).
class TfrmSelColumn : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSelColumn(QWidget* parent = nullptr);

    // The window number, the item texts and the grid positions they stand
    // for, in grid order. Without a stored choice every item is ticked.
    void Init(int windowNumber, const QStringList& items, const QStringList& positions);
    // "确定": stores the ticked positions ("" when none) and closes with OK.
    void btnOkClick();

    static QString keyOf(int windowNumber);
    QString key() const { return keyOf(m_window); }
    QListWidget* list() const { return m_list; }

private:
    QListWidget* m_list;
    int m_window = 0;
    QStringList m_positions;
};
