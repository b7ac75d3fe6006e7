/*
 * Seals and opens short secrets with libsodium secretbox under one key per machine, kept in a file
 * at keyPath(). machineKey reads that file and, only when asked by seal, creates it; reveal never
 * creates it, so a value sealed under a lost key stays unopenable instead of meeting a new key. A
 * sealed value is Prefix followed by the unpadded URL-safe base64 of the nonce, then the MAC and
 * ciphertext. sodium_init runs once, through secretBoxSodiumReady, before any key is touched.
 */
#include "core/accounts/SecretBox.h"

#include "core/platform/AppFolder.h"

#include <QByteArray>
#include <QFile>
#include <sodium.h>

namespace {

const QString Prefix = QStringLiteral("sealed:");
// The URL-safe alphabet with no "=" padding gives text without "," or blanks.
constexpr auto Encoding = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

bool secretBoxSodiumReady() {
    // A function-local static runs sodium_init once, even across threads, and a failure is
    // remembered as well.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

std::optional<QByteArray> readKey(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Reading one byte past the key size catches an overlong file: it reads KEYBYTES + 1 bytes and
    // is refused, as is a short one.
    const QByteArray key = file.read(crypto_secretbox_KEYBYTES + 1);
    if (key.size() != crypto_secretbox_KEYBYTES)
        return std::nullopt;
    return key;
}

// The machine key, made when missing. NewOnly with owner-only permissions
// makes the file private from its first byte, and loses no race with another
// process making it at the same moment.
std::optional<QByteArray> machineKey(bool create) {
    if (!secretBoxSodiumReady())
        return std::nullopt;
    const QString path = SecretBox::keyPath();
    if (auto key = readKey(path))
        return key;
    // An existing file that readKey refused is never overwritten, since a new key would leave
    // every earlier sealed value unopenable.
    if (!create || QFile::exists(path))
        return std::nullopt;
    QByteArray key(crypto_secretbox_KEYBYTES, '\0');
    randombytes_buf(key.data(), static_cast<size_t>(key.size()));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return readKey(path);
    if (file.write(key) != key.size() || !file.flush()) {
        file.close();
        file.remove();
        return std::nullopt;
    }
    return key;
}

} // namespace

namespace SecretBox {

QString keyPath() {
    return AppFolder() + QStringLiteral("Machine.key");
}

std::optional<QString> seal(const QString& secret) {
    const auto key = machineKey(true);
    if (!key)
        return std::nullopt;
    const QByteArray plain = secret.toUtf8();
    // The buffer is nonce, then MAC and ciphertext: a 5-byte secret gives 24 + 16 + 5 = 45 bytes.
    QByteArray box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(), '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(box.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    // The easy form writes the MAC and the ciphertext together, right after the nonce.
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(plain.constData()),
                          static_cast<unsigned long long>(plain.size()), nonce,
                          reinterpret_cast<const unsigned char*>(key->constData()));
    return Prefix + QString::fromLatin1(box.toBase64(Encoding));
}

bool isSealed(const QString& text) {
    return text.startsWith(Prefix);
}

std::optional<QString> reveal(const QString& text) {
    if (!isSealed(text))
        return text;
    const auto decoded = QByteArray::fromBase64Encoding(
        text.mid(Prefix.size()).toLatin1(), Encoding | QByteArray::AbortOnBase64DecodingErrors);
    const QByteArray& box = decoded.decoded;
    // The size check keeps the plain length below from going negative; anything shorter than nonce
    // plus MAC cannot be a sealed value.
    if (decoded.decodingStatus != QByteArray::Base64DecodingStatus::Ok ||
        box.size() < int(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES))
        return std::nullopt;
    // Passing false never creates a key just to open a value.
    const auto key = machineKey(false);
    if (!key)
        return std::nullopt;
    const auto* nonce = reinterpret_cast<const unsigned char*>(box.constData());
    const qsizetype cipherSize = box.size() - crypto_secretbox_NONCEBYTES;
    // For the 45-byte box above, cipherSize is 21 and the plain text 5 bytes.
    QByteArray plain(cipherSize - crypto_secretbox_MACBYTES, '\0');
    // Fails, giving nothing, under a wrong key or on any changed byte.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()),
                                   nonce + crypto_secretbox_NONCEBYTES,
                                   static_cast<unsigned long long>(cipherSize), nonce,
                                   reinterpret_cast<const unsigned char*>(key->constData())) != 0)
        return std::nullopt;
    return QString::fromUtf8(plain);
}

} // namespace SecretBox
