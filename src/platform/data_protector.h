#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Seals and unseals secrets for the current user. The key is 32 random bytes in
// a file readable by the user only ("secret.key", mode 0600) beside the
// preferences; a sealed value is nonce + ciphertext (libsodium secretbox).
class DataProtector {
public:
    static DataProtector& instance();

    // None when no key could be read or created.
    std::optional<QByteArray> seal(const QByteArray& plain);
    // None when the value is damaged or was sealed under another key.
    std::optional<QByteArray> unseal(const QByteArray& sealed);

    // Base64 text forms used for stored values.
    std::optional<QString> sealToText(const QString& plain);
    std::optional<QString> unsealText(const QString& text);

    // Whether `text` has the stored sealed form (base64 of at least a nonce
    // and a tag), whether or not this key opens it.
    static bool looksSealed(const QString& text);

    // A key file that cannot be used (wrong size, unreadable) is moved aside
    // under this name, logged, and a new key is made; values sealed under the
    // old key can then no longer be opened.
    static QString keyFilePath();
    static QString damagedKeyFilePath();
    // Forgets the loaded key (tests switch folders between cases).
    void resetKey();

private:
    DataProtector() = default;
    std::optional<QByteArray> key();
    std::optional<QByteArray> createKey(const QString& path);
    static bool moveDamagedKeyAside(const QString& path, const QString& reason);
    std::optional<QByteArray> m_key;
};
