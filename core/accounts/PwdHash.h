#pragma once

#include <QString>

// Account passwords in tabPower.Pwd: stored as a salted Argon2id hash
// (libsodium's self-describing "$argon2id$..." text, salt included). A value
// in any other form was written in clear by an older version and is compared
// as it stands.
namespace PwdHash {

// The stored form of a password; empty only when hashing failed (no memory).
QString stored(const QString& password);

// Whether a stored value is a hash rather than a clear password.
bool isHashed(const QString& storedValue);

// Whether the typed password (as typed, not trimmed) matches the stored value.
// An empty or NULL stored value is the empty password.
bool matches(const QString& typed, const QString& storedValue);

} // namespace PwdHash
