/*
 * Keeps one per-user secretbox key and seals and unseals bytes or base64 text with it. key() loads
 * the key lazily from a file beside the preferences, or creates one there, and caches it in m_key
 * after the first success. A key file of the wrong size, or one that cannot be opened, is moved
 * aside and replaced, after which earlier sealed values fail to unseal. The sealed layout is a
 * random nonce, then the MAC, then the ciphertext, and unseal reads the same offsets.
 */
#include "platform/data_protector.h"

#include "platform/preference_store.h"
#include "helpers/app_logger.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <sodium.h>

DataProtector& DataProtector::instance()
{
    // A function-local static, so there is one protector per process, created on first use.
    static DataProtector protector;
    return protector;
}

QString DataProtector::keyFilePath() { return QDir(PreferenceStore::folderPath()).filePath(QStringLiteral("secret.key")); }

// The next key() call reads the file again, or makes a new key if none is there.
void DataProtector::resetKey() { m_key.reset(); }

QString DataProtector::damagedKeyFilePath() { return keyFilePath() + QStringLiteral(".bad"); }

bool DataProtector::looksSealed(const QString& text)
{
    // Whitespace around the text is trimmed first; AbortOnBase64DecodingErrors rejects any stray
    // character instead of skipping it.
    const auto decoded = QByteArray::fromBase64Encoding(text.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // With libsodium's 24-byte nonce and 16-byte MAC, at least 40 decoded bytes are needed; a
    // sealed empty string is exactly 40.
    return decoded && decoded.decoded.size() >= qsizetype(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES);
}

bool DataProtector::moveDamagedKeyAside(const QString& path, const QString& reason)
{
    const QString aside = damagedKeyFilePath();
    QFile::remove(aside); // only the latest damaged key is kept
    // Rename first; if that fails, the file is deleted instead so a fresh key can still be written
    // at `path`. The result is false only when both fail.
    const bool moved = QFile::rename(path, aside) || QFile::remove(path);
    AppLogger::e(QStringLiteral("Secret key file is damaged (") + reason + QStringLiteral("); ")
                 + (moved ? QStringLiteral("moved aside as ") + aside + QStringLiteral(" and a new key is made.")
                          : QStringLiteral("it could not be moved aside.")));
    return moved;
}

std::optional<QByteArray> DataProtector::createKey(const QString& path)
{
    QByteArray fresh(crypto_secretbox_KEYBYTES, Qt::Uninitialized);
    randombytes_buf(fresh.data(), size_t(fresh.size()));
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile writes to a temporary file and replaces `path` only on commit, so a failed write
    // never leaves a partial key behind.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return std::nullopt;
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    f.write(fresh);
    if (!f.commit())
        return std::nullopt;
    // Owner-only read and write is applied to the committed file at its final path as well.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return fresh;
}

std::optional<QByteArray> DataProtector::key()
{
    // A cached key is reused; a failure is not cached, so the next call tries to load or create
    // the key again.
    if (m_key)
        return m_key;
    // sodium_init answers 1 when already initialised, so only a negative result stops here;
    // randombytes_buf and secretbox need it done.
    if (sodium_init() < 0)
        return std::nullopt;
    const QString path = keyFilePath();
    QFile existing(path);
    if (existing.exists()) {
        QString damage;
        if (!existing.open(QIODevice::ReadOnly)) {
            damage = QStringLiteral("unreadable: ") + existing.errorString();
        } else {
            const QByteArray bytes = existing.readAll();
            existing.close();
            // Exactly KEYBYTES is accepted; any other size, such as an empty file, is recorded as
            // damage like "0 bytes instead of 32".
            if (bytes.size() == crypto_secretbox_KEYBYTES) {
                m_key = bytes;
                return m_key;
            }
            damage = QStringLiteral("%1 bytes instead of %2").arg(bytes.size()).arg(crypto_secretbox_KEYBYTES);
        }
        // If the damaged file can be neither moved nor removed, no new key is written over it and
        // none is returned.
        if (!moveDamagedKeyAside(path, damage))
            return std::nullopt;
    }
    // Also reached when no key file exists; a failed creation leaves m_key empty.
    m_key = createKey(path);
    return m_key;
}

std::optional<QByteArray> DataProtector::seal(const QByteArray& plain)
{
    const auto k = key();
    if (!k)
        return std::nullopt;
    // Layout is [nonce][MAC][ciphertext]; for example, a 5-byte plain value gives 24 + 16 + 5 = 45
    // bytes.
    QByteArray out(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(), Qt::Uninitialized);
    auto* nonce = reinterpret_cast<unsigned char*>(out.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    // Writes the MAC followed by the ciphertext directly after the nonce in the same buffer.
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(plain.constData()),
                          size_t(plain.size()), nonce, reinterpret_cast<const unsigned char*>(k->constData()));
    return out;
}

std::optional<QByteArray> DataProtector::unseal(const QByteArray& sealed)
{
    const auto k = key();
    if (!k)
        return std::nullopt;
    const qsizetype header = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    // Input shorter than nonce plus MAC cannot hold a box and is refused before any decryption.
    if (sealed.size() < header)
        return std::nullopt;
    QByteArray plain(sealed.size() - header, Qt::Uninitialized);
    const auto* nonce = reinterpret_cast<const unsigned char*>(sealed.constData());
    // Everything after the nonce (MAC and ciphertext) is the box; a wrong key or any altered byte
    // fails the MAC check and yields none.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()), nonce + crypto_secretbox_NONCEBYTES,
                                   size_t(sealed.size() - crypto_secretbox_NONCEBYTES), nonce,
                                   reinterpret_cast<const unsigned char*>(k->constData()))
        != 0) {
        return std::nullopt;
    }
    return plain;
}

std::optional<QString> DataProtector::sealToText(const QString& plain)
{
    const auto sealed = seal(plain.toUtf8());
    if (!sealed)
        return std::nullopt;
    // Base64 output is pure ASCII, so the Latin-1 conversion loses nothing.
    return QString::fromLatin1(sealed->toBase64());
}

std::optional<QString> DataProtector::unsealText(const QString& text)
{
    // Unlike looksSealed, this does not trim, so surrounding whitespace makes decoding fail.
    const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    const auto plain = unseal(*decoded);
    if (!plain)
        return std::nullopt;
    return QString::fromUtf8(*plain);
}
