#pragma once

#include "core/documents/DocumentWindow.h"
#include "core/platform/Money.h"
#include "core/widgets/PrintTemplate.h"

#include <QHash>

class FinanceBillRules;
class QComboBox;
class QDateEdit;
class QGridLayout;
class QKeyEvent;
class QLabel;
class QLineEdit;

// The object names and keys of a finance bill's commands where windows name
// them differently; the others (tbDeleteBill, tbExpense, tbAddNew, tbDelete,
// tbPrior, tbNext) are the same in every window.
struct FinanceCommandNames {
    QString newBill = QStringLiteral("tbNewRecPrdtBill");
    QString save = QStringLiteral("tbOk");
    QString modifyLine = QStringLiteral("tbMondify");
    QString print = QStringLiteral("tbPreview");
    QKeySequence typesKey; // "收支分类"
};

// The window of a bill of the money side (cash and bank transfer, advances,
// other income and expenses, expense allocation): one shaded header of
// labelled fields under a centred heading, the tool bar "新建 保存 … 向前
// 向后 打印", Enter and "+" stepping through the fields, a refused save
// putting the focus on the field it names, paging through the controller and
// the printed form from one template of the data folder. A member builds its
// fields, says how to show and read its header and hands its print values.
class FinanceBillWindow : public DocumentWindow {
    Q_OBJECT
public:
    // Shows the stored bill of that number; false when there is none.
    Q_INVOKABLE virtual bool LoadBillByNo(const QString& number);
    virtual void NewBill() = 0;
    bool Save();
    bool ShowPriorNext(int direction);
    bool HasChanged() const;
    bool AskSaveChanges();
    void Print();
    bool PrintToPdf(const QString& pdfPath);
    virtual TemplateData printData() const = 0;

    // Print values from name-to-text tables: the bill's and one per line.
    using PrintValues = QHash<QString, QString>;
    static TemplateData printForm(const PrintValues& common, const QList<PrintValues>& rows = {});

protected:
    FinanceBillWindow(const QString& caption, const QString& printTemplate, QWidget* parent);

    // The shaded header with `heading` centred over `columns` grid columns;
    // the window lays its fields from row 1 on.
    QGridLayout* headerGrid(const QString& heading, int columns);
    QLabel* headingLabel() const { return m_heading; }
    // A field of the header: its label (a text, or a label the window keeps
    // to change it), the field spanning `span` grid columns, and the rules'
    // Field value whose refusal puts the focus here (0: none).
    struct HeaderField {
        QString label;
        QWidget* field = nullptr;
        int refusal = 0;
        int span = 1;
        QLabel* labelWidget = nullptr;
    };
    // Lays the fields from `row` on, each label beside its field, left to
    // right, starting a new row where `columns` grid columns are full.
    void layFields(QGridLayout* grid, int row, int columns, const QList<HeaderField>& fields);
    QLineEdit* headerEdit(const char* name, int maxLength);
    QComboBox* headerCombo(const char* name, bool editable, int maxLength = 50);
    QDateEdit* headerDate(const char* name);
    // A typed sum of money: digits, thousands separators and decimals, 20
    // characters; a save takes at most two decimals typed, and a sign only where
    // `mayBeNegative`.
    QLineEdit* headerAmount(const char* name, bool mayBeNegative = true);
    // The amount typed in a field; 0 when it is no amount, which a save refuses first.
    static Money typedAmount(const QLineEdit* edit);
    // The data of the chosen entry; empty when none is chosen.
    static QString chosenKey(const QComboBox* box);
    // Chooses the entry whose data is `key`; the first entry when none has it.
    static void chooseKey(QComboBox* box, const QString& key);

    // "新建 保存", the commands of addEditCommands, then "向前 向后" and "打印".
    void buildCommands(const FinanceCommandNames& names);
    // Commands between saving and paging (delete, line commands); none by default.
    virtual void addEditCommands(const FinanceCommandNames& names);

    // The save question, the snapshot and the rules' save, which reads the
    // header first and shows the bill again when it was read back.
    void bindSave(FinanceBillRules& rules, const QString& saveQuestion);
    // A bill of one header and no lines (transfer, advances): the standard
    // commands, the header at the top, the rules' save, and paging by serial
    // from the newest bill: the first step shows the newest, each further step
    // the neighbour the way asked; at an end the bill shown stays and the
    // answer is false.
    void standAsHeaderBill(FinanceBillRules& rules, const QString& saveQuestion);
    // The serial shown last, where the next step starts.
    void placeSerial(const QString& serial) { m_serial = serial; }
    // The field the last refused save named; the bound rules' by default.
    virtual int refusedField() const;
    virtual void readHeader() {}
    virtual DocumentSnapshot snapshot() const = 0;
    // Shows the bill the rules have just read (loaded, paged to or saved).
    virtual void showLoaded() {}

    // Every headerAmount field the clerk may type in holds a sum of money
    // (a sign where the field allows one: the rules say which sign they
    // take; whole cents where the clerk typed it); else said, focus on the
    // field, false.
    bool amountsValid();

    // Enter moves to the next field, "+" to the one before. True when handled.
    virtual bool headerKey(QObject* watched, QKeyEvent* key);
    void updateCommands() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void pageBySerial();

    QString m_printTemplate;
    QLabel* m_heading = nullptr;
    FinanceBillRules* m_rules = nullptr;
    QHash<int, QWidget*> m_refusalFocus;
    QString m_serial;
    bool m_walked = false;
    QList<QLineEdit*> m_amounts;
    QList<QLineEdit*> m_unsignedAmounts;
    // What each amount field showed when the bill was last shown as stored.
    QHash<const QLineEdit*, QString> m_shownAmounts;
};
