#pragma once

#include <QList>
#include <QString>

// The pages of the record editor as data: for each list mode its page, caption
// and height, and its fields in screen order.
namespace DBEditPages {

enum class Kind {
    Text,     // free text
    Number,   // digits, ".", "-" only
    Choice,   // a fixed or code list; the position is the value
    NameList, // a list of names from a table (supplier, staff, product)
    Date,
    ReadOnly, // filled by a pick
    Radio,    // two buttons, the first 0 and the second 1
    Product,  // a product edit with a drop-down picker
};

struct Field {
    QString key;   // the control's name on its page; usually the column written
    QString label; // as shown, with its blanks and colon
    Kind kind = Kind::Text;
    int limit = 0;   // characters the column holds; 0 for no text limit
    QString initial; // text of a new record
    bool hidden = false;
    QStringList items = {}; // fixed choices (Choice, Radio)
};

struct Page {
    int mode;
    QString name; // pgPlace ...
    QString caption;
    int height;
    QList<Field> fields;
};

const QList<Page>& All();
// The page of a list mode; nullptr for modes without an editor.
const Page* ForMode(int mode);
const Field* FindField(const Page& page, const QString& key);

} // namespace DBEditPages
