/*
 * On Windows, asks WinVerifyTrust for the file's Authenticode verdict, with revocation checked
 * along the whole chain and no user interface, then compares the first signer's certificate
 * display name, ignoring case, with the expected publisher. On other systems every file is
 * untrusted with a fixed text. Each failure path leaves trusted false and fills error with a
 * sentence for the user.
 */
#include "platform/installer_trust.h"

#ifdef Q_OS_WIN
// clang-format off
#include <windows.h>
#include <wincrypt.h>
#include <wintrust.h>
#include <softpub.h>
// clang-format on
#endif

#include <string>

namespace {
#ifdef Q_OS_WIN
QString signerName(HANDLE stateData)
{
    // The state data comes from the VERIFY call and is only valid until the CLOSE call, so the
    // name is read before that.
    CRYPT_PROVIDER_DATA* provider = WTHelperProvDataFromStateData(stateData);
    if (!provider)
        return {};
    CRYPT_PROVIDER_SGNR* signer = WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0);
    if (!signer)
        return {};
    CRYPT_PROVIDER_CERT* cert = WTHelperGetProvCertFromChain(signer, 0);
    if (!cert || !cert->pCert)
        return {};
    wchar_t name[512] = {};
    // The returned count includes the terminating null, so 1 means an empty name; for "Acme" n is
    // 5 and four characters are kept.
    const DWORD n = CertGetNameStringW(cert->pCert, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr, name, 512);
    return n > 1 ? QString::fromWCharArray(name, int(n) - 1) : QString();
}

TrustVerdict verifyWithWinTrust(const QString& filePath, const QString& expectedPublisher)
{
    const std::wstring path = filePath.toStdWString();
    WINTRUST_FILE_INFO fileInfo = {};
    fileInfo.cbStruct = sizeof(fileInfo);
    fileInfo.pcwszFilePath = path.c_str();

    WINTRUST_DATA data = {};
    data.cbStruct = sizeof(data);
    data.dwUIChoice = WTD_UI_NONE;
    data.fdwRevocationChecks = WTD_REVOKE_WHOLECHAIN;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &fileInfo;
    data.dwStateAction = WTD_STATEACTION_VERIFY;

    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    const LONG status = WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    TrustVerdict verdict;
    if (status == ERROR_SUCCESS) {
        const QString signer = signerName(data.hWVTStateData);
        if (signer.compare(expectedPublisher, Qt::CaseInsensitive) == 0) {
            verdict.trusted = true;
        } else {
            verdict.error = QStringLiteral("The installer is signed by \"%1\", not by \"%2\", so it was not started.")
                                .arg(signer, expectedPublisher);
        }
    } else if (status == LONG(TRUST_E_NOSIGNATURE)) {
        verdict.error = QStringLiteral("The installer is not signed, so it was not started.");
    } else {
        verdict.error = QStringLiteral("The installer's signature is not valid or not trusted (0x%1), so it was not started.")
                            .arg(quint32(status), 8, 16, QLatin1Char('0'));
    }
    // Releases the state data the VERIFY call allocated; it runs after every branch.
    data.dwStateAction = WTD_STATEACTION_CLOSE;
    WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    return verdict;
}
#endif
} // namespace

TrustVerdict InstallerTrustCheck::verify(const QString& filePath, const QString& expectedPublisher)
{
#ifdef Q_OS_WIN
    // An empty or blank publisher is refused before any check, so an empty signer name can never
    // match.
    if (expectedPublisher.trimmed().isEmpty())
        return {false, QStringLiteral("No installer publisher is configured, so the installer was not started.")};
    return verifyWithWinTrust(filePath, expectedPublisher.trimmed());
#else
    return {false, unavailableText};
#endif
}
