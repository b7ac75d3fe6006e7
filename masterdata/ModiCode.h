#pragma once

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// "代码编辑": the name and description of one code. OK refuses only a text
// longer than its column.
class TfrmModiCode : public QDialog {
    Q_OBJECT
public:
    explicit TfrmModiCode(QWidget* parent = nullptr);

    QLineEdit* edtCode = nullptr;
    QPlainTextEdit* meRemark = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

public slots:
    void accept() override;
};
