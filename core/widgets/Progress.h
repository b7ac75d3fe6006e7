#pragma once

#include <QWidget>

class QProgressBar;

// The small progress window of long calculations and transfers. It stays on
// top, the user cannot close it, and its owner frees it when the work is done.
class TfrmProgress : public QWidget {
    Q_OBJECT
public:
    explicit TfrmProgress(QWidget* parent = nullptr);

    // A new run: the bar's maximum, the caption prefix text + "进行到: ", count 0.
    void StartProgress(int maximum, const QString& text);
    // True: one step more, the caption shows the rounded percentage; false:
    // the work is finished, the caption shows 100%.
    void StepProgress(bool step);

    QString caption() const { return windowTitle(); }
    QProgressBar* bar() const { return m_bar; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QProgressBar* m_bar;
    QString m_prefix;
    int m_maximum = 0;
    int m_count = 0;
};
