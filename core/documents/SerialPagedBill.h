#pragma once

#include "core/documents/SerialPagedWindow.h"

#include <QHash>

class QComboBox;
class QDateEdit;
class QGridLayout;
class QLabel;
class QLineEdit;

// The frame of the stock documents paged by serial (the stock count, the
// assembly bill): a painted header with a big title over a grid the window
// lays its fields in (number, date, warehouse and remark are the frame's),
// the commands new, save, retry, delete and print, loading by number, the
// delete of the stored document, Enter and "+" moving the focus, and the
// print preview. The window says how its document is read and shown.
class SerialPagedBill : public SerialPagedWindow {
    Q_OBJECT
public:
    struct Frame {
        QString templateFile;   // in the data folder's DB/ folder
        QString deleteQuestion; // + number + " 的记录?"
    };

    Q_INVOKABLE bool LoadBillByNo(const QString& number);
    Q_INVOKABLE virtual void NewBill() = 0;
    Q_INVOKABLE bool AskSaveChanges();

    // Commands, as the tool bar and keys run them.
    bool Save();
    void Retry();
    void DeleteBill();
    void Print();

    virtual QHash<QString, QString> printVariables() const = 0;
    virtual QList<QHash<QString, QString>> printRows() const = 0;

    // The frame's controls, named as the windows name them (tests fill them).
    QLineEdit* edtNo = nullptr;
    QDateEdit* dateNo = nullptr;
    QComboBox* dxpedtPlace = nullptr;
    QLineEdit* edtRemark = nullptr;

    static inline const QColor HeaderColour = QColor(255, 248, 226);

protected:
    SerialPagedBill(TdmPublic& dm, PagingSource source, Frame frame, QWidget* parent = nullptr);

    // The header's grid below the title (row 0 is the title's).
    QGridLayout* headerGrid() const { return m_headerGrid; }
    QLabel* titleLabel() const { return m_title; }
    // New, save, retry and delete on the bar, with the window's hints.
    void addBillCommands(const QString& retryHint, const QString& deleteHint,
                         const QKeySequence& deleteKey);
    void addPrintCommand();
    // The warehouse list: every tabPlace row, its ID on the item.
    void fillPlaces(bool noneChosen);
    // The footer's figures in blue.
    void paintFooter();
    // The save question, the snapshot and the document's save and delete.
    void installActions(const QString& saveQuestion, DocumentAction save, DocumentAction remove);

    virtual bool isNewBill() const = 0;
    virtual bool readStored(const QString& number) = 0;
    virtual bool readStoredSerial(qint64 serial) = 0;
    // Shows the document just read (loaded, paged to or saved).
    virtual void showStored() = 0;
    virtual DocumentSnapshot snapshot() const = 0;
    // A stored document the delete may take (read again just before).
    virtual bool deletable() const { return true; }

    bool loadByKey(qint64 key) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Frame m_frame;
    QGridLayout* m_headerGrid = nullptr;
    QLabel* m_title = nullptr;
};
