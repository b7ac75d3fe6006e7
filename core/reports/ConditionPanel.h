#pragma once

#include <QFrame>
#include <QList>

class QLabel;
class QLineEdit;

// "plTital": the picture and the two or three read-only lines above a
// ledger that say what it shows (40 pixels high with two lines, 55 with three).
class ConditionPanel : public QFrame {
    Q_OBJECT
public:
    explicit ConditionPanel(int lines, QWidget* parent = nullptr);

    void setLines(const QStringList& texts);
    QString line(int index) const;
    int lineCount() const { return int(m_lines.size()); }

private:
    QLabel* m_picture = nullptr;
    QList<QLineEdit*> m_lines;
};
