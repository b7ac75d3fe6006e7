#pragma once

#include "core/accounts/BookCreate.h"
#include "core/accounts/BookMsgRules.h"

#include <QDialog>
#include <functional>

class AccountSetFile;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTextEdit;

// The account-set wizard "建帐向导": the set's code, company and start date;
// its administrator; the database and how to reach it; then "创建帐套".
// It collects and checks; the chooser hands it the creation, which runs on
// "创建帐套" while the wizard stays painted under the wait cursor.
class TFrmBookMsg : public QDialog {
    Q_OBJECT
public:
    using Creation = std::function<BookOutcome(const NewBookRequest&)>;

    explicit TFrmBookMsg(const AccountSetFile& existing, QWidget* parent = nullptr);

    int currentPage() const;
    NewBookRequest request() const;
    // What "创建帐套" runs (on a worker thread) before the wizard closes as accepted.
    void setCreation(Creation creation) { m_creation = std::move(creation); }
    // The creation's result once the wizard is accepted.
    const BookOutcome& outcome() const { return m_outcome; }

    // Page 0
    QLineEdit* edtBookNo = nullptr;
    QLineEdit* edtCompany = nullptr;
    QDateEdit* dtpStart = nullptr;
    // Page 1
    QLineEdit* edtAdmin = nullptr;
    QLineEdit* edtAdminPwd = nullptr;
    QLineEdit* edtAdminPwd2 = nullptr;
    // Page 2
    QComboBox* cbxType = nullptr;
    QLineEdit* edtServer = nullptr;
    QLineEdit* edtDB = nullptr;
    QLineEdit* edtUser = nullptr;
    QLineEdit* edtPass = nullptr;
    QCheckBox* chkNewDB = nullptr;
    // Page 3
    QTextEdit* memNote = nullptr;

    QPushButton* btnCancel = nullptr;
    QPushButton* btnPrev = nullptr;
    QPushButton* btnNext = nullptr;

public slots:
    // Closing waits while the set is being made.
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void btnNextClick();
    void btnPrevClick();
    void cbxTypeChange();

private:
    QWidget* buildSetPage();
    QWidget* buildAdminPage();
    QWidget* buildConnectionPage();
    QWidget* buildNotePage();
    void showPage(int page);
    bool checkPage(int page);
    QWidget* fieldOf(BookField field) const;
    void watchField(QWidget* field);

    const AccountSetFile& m_existing;
    QStackedWidget* m_pages = nullptr;
    QLabel* m_steps[3] = {};
    bool m_finishing = false;
    bool m_creating = false;
    Creation m_creation;
    BookOutcome m_outcome;
};
