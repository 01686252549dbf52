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

    static QString keyFilePath();
    // Forgets the loaded key (tests switch folders between cases).
    void resetKey();

private:
    DataProtector() = default;
    std::optional<QByteArray> key();
    std::optional<QByteArray> m_key;
};
