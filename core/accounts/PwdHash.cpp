/*
 * Hashes and checks account passwords in libsodium's Argon2 string format, falling back to a plain
 * comparison for values not in that format.
 */
#include "core/accounts/PwdHash.h"

#include <QByteArray>
#include <sodium.h>

namespace {

bool sodiumReady() {
    // The static runs sodium_init once, on first use, and remembers whether it succeeded.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

} // namespace

namespace PwdHash {

QString stored(const QString& password) {
    if (!sodiumReady())
        return {};
    const QByteArray plain = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    // Interactive limits keep a login check fast. The output is a NUL-terminated ASCII string, so
    // Latin-1 reads it unchanged.
    if (crypto_pwhash_str(out, plain.constData(), static_cast<unsigned long long>(plain.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return {};
    return QString::fromLatin1(out);
}

bool isHashed(const QString& storedValue) {
    return storedValue.startsWith(QLatin1String("$argon2id$")) ||
           storedValue.startsWith(QLatin1String("$argon2i$"));
}

bool matches(const QString& typed, const QString& storedValue) {
    if (!isHashed(storedValue))
        return typed == storedValue;
    if (!sodiumReady())
        return false;
    const QByteArray hash = storedValue.toLatin1();
    const QByteArray plain = typed.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), plain.constData(),
                                    static_cast<unsigned long long>(plain.size())) == 0;
}

} // namespace PwdHash
