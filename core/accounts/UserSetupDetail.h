#pragma once

#include <QDialog>
#include <QList>

class QCheckBox;
class QPushButton;
class QTabWidget;

// The rights dialog "权限分配": a page per menu group, a box per code. Opening
// ticks the account's codes; OK builds the new rights string from the boxes.
class TFrmUserSetup_Detail : public QDialog {
    Q_OBJECT
public:
    explicit TFrmUserSetup_Detail(const QString& rights, QWidget* parent = nullptr);

    // After OK: the new rights string, "code," for each ticked code.
    QString rights() const { return m_rights; }
    // The box of a code on a page (the first when the page has two); nullptr when none.
    QCheckBox* box(int page, int code) const;

    QTabWidget* pgcRights = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnAll = nullptr;
    QPushButton* btnNone = nullptr;

private slots:
    void btnOkClick();
    void tickActivePage(bool on);

private:
    QList<QList<QCheckBox*>> m_boxes; // by page, in box order
    QString m_rights;
};
