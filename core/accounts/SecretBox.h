#pragma once

#include <QString>
#include <optional>

// Seals short secrets (the database password of Config.ini) for this machine:
// libsodium secretbox under a random key kept in the data folder, readable by
// its owner only. A sealed value is one word of text without "," or blanks,
// so it fits an item of Config.ini.
namespace SecretBox {

// The key file beside the settings; made with mode 0600 on first need.
QString keyPath();

// The sealed text of the secret; nothing when the machine key cannot be had.
std::optional<QString> seal(const QString& secret);

// Whether the text has the form of a sealed value.
bool isSealed(const QString& text);

// The secret behind a value read from a settings file: a sealed value is
// opened, any other text is a clear value written by hand or by an older
// version and is returned as it stands. A sealed value this machine cannot
// open gives nothing.
std::optional<QString> reveal(const QString& text);

} // namespace SecretBox
