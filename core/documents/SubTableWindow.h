#pragma once

#include "core/documents/PagedBillWindow.h"
#include "core/documents/SubTableDocument.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <functional>

class QComboBox;
class QDateEdit;
class QGridLayout;
class QLabel;
class QLineEdit;
struct TemplateData;
struct tagComeInSub;

// A printed form's data: the common variables and one record per row.
TemplateData MakeTemplateData(const QHash<QString, QString>& common,
                              const QList<QHash<QString, QString>>& rows);
// A purchase or quotation line as a printed record: number, name, specs,
// unit, quantity, price, tax rate and amount.
QHash<QString, QString> PurchaseLinePrintValues(const tagComeInSub& line);

// What a sub-table document window (sales order, purchase order,
// quotation) names differently; everything else is SubTableWindow's.
struct SubTableWindowDesign {
    QString objectName;                         // "frmOutOrderBill"
    QString caption;                            // "销售订单"
    QString title;                              // on the header band: "销 售 订 单"
    int partyFlag = 0;                          // the party list: 0 clients, 1 suppliers
    QString defaultParty = QStringLiteral("2"); // the party of a text that names none
    QString partyLabel = QStringLiteral("选择客户:");
    QString numberLabel = QStringLiteral("订单单号:");
    QString dateLabel = QStringLiteral("订货日期:");
    QString dueName = QStringLiteral("edRecDate");
    QString dueLabel = QStringLiteral("交货日期:");
    QString manLabel = QStringLiteral("业务员:");
    QString cardText = QStringLiteral("客户资料"); // the party card's button
    QString saveQuestion;
    QString statusNew;
    QString statusLoaded = QStringLiteral("状态:查阅历史");
    // Tool-bar names and hints of the document commands.
    QString newName = QStringLiteral("tbNewInOrderBill");
    QString newHint;
    QString saveHint;
    QString retryHint;
    QString deleteName = QStringLiteral("tbCancel");
    QString deleteHint;
    QString lineWord = QStringLiteral("进货明细记录"); // in the line commands' hints
    QString deleteQuestion;                            // %1 the number
    QStringList columns;
    // Grid columns the change check compares (from the first); -1 all.
    int snapshotColumns = -1;
};

// The window of a document kept as a header row with line rows: the
// header band with the party, business type, number, the two dates and the
// staff member, the tool bar (new, save, retry, delete, the party card,
// paging, the line commands, print), loading by key or number, paging,
// the change check and the save question. A member hands a design, builds
// its own header parts in buildHeaderExtras and adds its own commands
// through the add*Commands hooks; SubTableLineWindow adds the lines.
class SubTableWindow : public PagedBillWindow {
    Q_OBJECT
public:
    explicit SubTableWindow(SubTableWindowDesign design, QWidget* parent = nullptr);
    ~SubTableWindow() override;

    const SubTableWindowDesign& design() const { return m_design; }
    void NewBill();
    // "新建": what changed may be saved first; false when the user kept it.
    Q_INVOKABLE bool NewBillAfterAsking();
    bool ShowPriorNext(int direction);
    bool HasChanged() const { return controller().hasChanged(); }
    virtual void RefreshLines() = 0;
    bool Save();
    void Retry();
    void DeleteBill();
    virtual void NewLine() = 0;
    virtual void EditLine() = 0;
    virtual void DeleteFocusedLine() = 0;
    void ShowClientCard();
    virtual void Print() = 0;
    // The party's ID; the design's default when the text names none.
    QString clientId() const;

protected:
    // Builds the window on the member's document; called once at the end of
    // the member's constructor, when the hooks below can run.
    void start(SubTableDocumentBase& document);

    // The member's header parts: row 2 and 3 from column 6, row 4 whole.
    virtual void buildHeaderExtras(QGridLayout* grid) = 0;
    virtual void clearHeaderExtras() {}
    virtual void showHeaderExtras() {}
    virtual void readHeaderExtras() {}
    // A typed header number that is no number refuses the save (said, focus
    // on the field) before anything is read.
    virtual bool headerNumbersValid() { return true; }
    virtual QStringList snapshotExtras() const { return {}; }
    // Why the stored document must stay; empty: it may go.
    virtual QString deleteRefusal() const { return {}; }
    // Tool-bar places of the member's commands: around the party card (its
    // default is the card alone), before the line commands, after print.
    virtual void addPartyCommands();
    virtual void addPickCommands() {}
    virtual void addPrintCommands() {}

    QAction* add(const char* name, const char* text, const char* hint, const QKeySequence& key,
                 CommandUse use, std::function<void()> run);
    // Copies the header controls into the document.
    void readHeader();
    // Reads the header, then previews `templateFile` with what `data` makes.
    void printForm(const QString& templateFile, const std::function<TemplateData()>& data);
    // The variables every form of these documents prints: the party's
    // contacts, its name, the number, the two dates and the staff member.
    QHash<QString, QString> printVariables() const;
    // Enter in `source` looks up the staff member; when found, the focus
    // moves to `next` (null: it stays).
    void searchManFrom(QObject* source) { m_manSources.append(source); }
    void setFocusAfterMan(QWidget* next) { m_afterMan = next; }
    void updateCommands() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    QComboBox* pedtClnt = nullptr;
    QLabel* partyCaption = nullptr;
    QComboBox* pedtCltType = nullptr;
    QLineEdit* edtNo = nullptr;
    QDateEdit* dateNo = nullptr;
    QDateEdit* dueDate = nullptr;
    QComboBox* dxpedtMan = nullptr;

private:
    void buildHeader();
    void buildCommands();
    bool loadDocument(BillFind find, const QString& key) override;
    void afterLoad() override;
    DocumentSnapshot snapshot() const;

    SubTableWindowDesign m_design;
    SubTableDocumentBase* m_doc = nullptr;
    QList<QObject*> m_manSources;
    QWidget* m_afterMan = nullptr;
};
