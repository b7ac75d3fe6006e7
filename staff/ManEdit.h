#pragma once

#include <QDialog>

class IntroPage;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TdmPublic;

// "推荐表编辑": the non-modal editor of the recommendation list. Closing it
// only hides it; it keeps its mode (new or change) while hidden.
class TfrmManEdit : public QDialog {
    Q_OBJECT
public:
    TfrmManEdit(TdmPublic& dm, IntroPage& list, QWidget* parent = nullptr);

    // Shows the list's row in focus and sets change mode; new mode when the list is empty.
    void ShowFocusedRow();
    // The buttons by tag: 0 "确定(&W)", 1 "新加(&A)", 2 "删除(&D)".
    void btnYesClick(int tag);
    // PageUp (-1) and PageDown (1): the list's previous or next row, in change mode.
    void StepRow(int step);
    bool newMode() const { return m_new; }
    qint64 rowId() const { return m_id; }

    QLineEdit* edtID = nullptr;
    QLineEdit* edtName = nullptr;
    QLineEdit* edtedID = nullptr;
    QLineEdit* edtedName = nullptr;
    QDateEdit* dpTime = nullptr;
    QPlainTextEdit* moRemark = nullptr;
    QPushButton* btnYes = nullptr;
    QPushButton* btnApp = nullptr;
    QPushButton* btnDel = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void save();
    // The staff lookup opened by a digit typed into a number field.
    void lookUp(QLineEdit* number, QLineEdit* name, const QString& digit);
    void takeFocusedId();

    TdmPublic& m_dm;
    IntroPage& m_list;
    qint64 m_id = 0;
    bool m_new = true;
};
