#pragma once

#include "fileverifier.h"
#include "updateinstaller.h"
#include "updatelist.h"
#include "updatetransfer.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QUrl>

#include <functional>

enum class TsvUpdateState
{
    usCheck,         // the list is fetched (and after a failed fetch, with Retry)
    usInfo,          // a newer version is offered: its notes and the Upgrade button
    usDown,          // the file downloads (and after a failed or refused file, with Retry)
    usVerify,        // the download is checked against the signed list
    usUpdate,        // the executable is swapped
    usNoNew,         // never entered; kept for the frame's page table
    usUpdateOK,      // the end: the latest version already, or the upgrade done
    usPackaged,      // a newer version exists, but the system's package tools update this copy
    usInstallFailed, // the swap failed and the running program was kept
};

// The online update from the check to the restart, without a window: it fetches the
// signed update list, compares versions, downloads the new executable into the
// program's folder, checks it against the list and swaps it in. It reports message
// keys; the update frame shows them.
class UpdateProcess final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UpdateProcess)

public:
    struct Config
    {
        QUrl listUrl;       // "Update.ini"; its signature is the same address + ".sig"
        QString publicKey;  // base64 Ed25519 key that signs the list
        QString ownVersion; // the running program's version
        QString executable; // the file an update replaces
        QStringList arguments; // the restarted program gets these
        UpdateTransfer::Limits limits;
        qint64 maxListBytes = 1 << 20;
        std::function<bool(const QString &executable)> folderWritable = UpdateInstaller::folderWritable;
        UpdateInstaller::Rename rename = UpdateInstaller::renameFile;
        std::function<bool(const QString &, const QStringList &)> startProgram = UpdateInstaller::startProgram;
    };

    explicit UpdateProcess(Config config, QObject *parent = nullptr);
    ~UpdateProcess() override;

    // Fetches and checks the list; ends in usUpdateOK, usInfo, usPackaged, or usCheck
    // with Retry offered.
    void CheckUpdate();
    // In usInfo: downloads, verifies and installs the list's file, then asks for the
    // restart (readyToRestart).
    void StartDownload();
    // After a failed or refused download: the same file again, from its start.
    void RetryDownload();
    // Stops whatever runs and removes the partial download; no signal follows.
    void cancel();
    // The new program stands in place but has not been started: asks again for the
    // restart that the window's close settles first.
    void RestartProgram();
    // Starts the installed program; false, with the state saying so, when it does not
    // start or nothing was installed.
    bool startNewProgram();

    TsvUpdateState state() const { return m_state; }
    // The message key of the current page's hint (TsvFormUpdate.…).
    const QString &hintKey() const { return m_hintKey; }
    // A failure's reason as the system or server gave it; empty otherwise.
    const QString &detail() const { return m_detail; }
    // The button offers Retry (a failed check or download).
    bool retryOffered() const { return m_retry; }
    // The button offers Restart: installed, and not yet started.
    bool restartOffered() const { return m_installed; }
    bool NewUpgrade() const { return m_newUpgrade; }
    bool busy() const;
    const TUpdateInfo &updateInfo() const { return FUpdateInfo; }
    const TDownLoadInfo &downloadInfo() const { return m_transfer.info(); }
    UpdateTransfer *transfer() { return &m_transfer; }

signals:
    // The state, the hint, the detail or the Retry offer changed.
    void changed();
    void progress(qint64 position, qint64 size);
    // The new program stands in place: the window settles its close (unsaved work,
    // settings), then calls startNewProgram() and ends.
    void readyToRestart();

private:
    enum class Fetch
    {
        None,
        List,
        Signature,
        File,
    };

    void SetUpdateState(TsvUpdateState state, const QString &hintKey, bool retry = false, const QString &detail = {});
    void transferFinished(bool ok);
    void listFetched();
    void signatureFetched();
    void CheckVersion();
    void fileFetched();
    void verified(FileVerifier::Result result);
    void InstallUpdate();
    void downloadFailed(const QString &hintKey, const QString &detail);

    Config m_config;
    QNetworkAccessManager m_manager;
    UpdateTransfer m_transfer;
    FileVerifier m_verifier;
    TUpdateInfo FUpdateInfo;
    TFileInfo m_file;
    QByteArray m_list;
    Fetch m_fetch = Fetch::None;
    TsvUpdateState m_state = TsvUpdateState::usCheck;
    QString m_hintKey;
    QString m_detail;
    bool m_retry = false;
    bool m_newUpgrade = false;
    bool m_installed = false; // swapped in, not yet started
};
