/*
 * Runs the online update as a chain of asynchronous steps over one UpdateTransfer and one
 * FileVerifier. CheckUpdate fetches the list, then its signature, and CheckVersion parses the list
 * once the signature holds; StartDownload fetches the file, has it verified and installs it. The
 * three downloads share one finished signal, and m_fetch tells which of them has ended. Each
 * outcome goes through SetUpdateState, which the window follows by the changed signal.
 * m_newUpgrade opens the way to a download, m_installed the way to a restart.
 */
#include "updateprocess.h"

#include "updatesignature.h"
#include "updateversion.h"

#include <QFile>

namespace {
constexpr qint64 kMaxSignatureBytes = 1024;

// Works on the path alone, so a query stays behind it: "/a/Update.ini?x=1" becomes
// "/a/Update.ini.sig?x=1".
QUrl signatureUrl(QUrl list)
{
    list.setPath(list.path() + QStringLiteral(".sig"));
    return list;
}

// Only files the list names by an http or https address are fetched.
bool usableFileUrl(const QUrl &url)
{
    return url.isValid() && !url.host().isEmpty()
           && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"));
}

// Reads the transfer's last failure, so it has to be called before the next DownLoadFile clears
// it.
QString transferDetail(const UpdateTransfer &transfer)
{
    QString detail = transfer.errorText();
    if (transfer.failure() == UpdateTransfer::Failure::TimedOut)
        detail = QStringLiteral("time-out: ") + detail;
    return detail;
}
} // namespace

UpdateProcess::UpdateProcess(Config config, QObject *parent)
    : QObject(parent)
    , m_config(std::move(config))
    , m_transfer(&m_manager)
{
    m_transfer.setLimits(m_config.limits);
    connect(&m_transfer, &UpdateTransfer::finished, this, &UpdateProcess::transferFinished);
    // The list and the signature come through the same transfer; their progress is held back so
    // that a progress display moves for the program file alone.
    connect(&m_transfer, &UpdateTransfer::progress, this, [this](qint64 position, qint64 size) {
        if (m_fetch == Fetch::File)
            emit progress(position, size);
    });
    connect(&m_verifier, &FileVerifier::finished, this, &UpdateProcess::verified);
}

UpdateProcess::~UpdateProcess()
{
    cancel();
}

bool UpdateProcess::busy() const
{
    return m_transfer.running() || m_verifier.running();
}

void UpdateProcess::cancel()
{
    // Taken before the two cancels, which end what it asks about. During verification m_fetch is
    // already None and the transfer is complete, so m_transfer.cancel() would leave the file in
    // place; it is removed here instead.
    const bool hadFile = m_fetch == Fetch::File || m_verifier.running();
    m_transfer.cancel();
    m_verifier.cancel();
    if (hadFile && !m_file.TempFile.isEmpty())
        QFile::remove(m_file.TempFile);
    m_fetch = Fetch::None;
}

// The four fields are set before changed() goes out, so a receiver reads a matching set. Leaving
// out retry and detail clears those of an earlier failure.
void UpdateProcess::SetUpdateState(TsvUpdateState state, const QString &hintKey, bool retry, const QString &detail)
{
    m_state = state;
    m_hintKey = hintKey;
    m_retry = retry;
    m_detail = detail;
    emit changed();
}

void UpdateProcess::CheckUpdate()
{
    if (busy())
        return;
    // Cleared first, so that StartDownload refuses to run on the result of an earlier check while
    // this one is under way or after it has failed.
    m_newUpgrade = false;
    FUpdateInfo = TUpdateInfo{};
    SetUpdateState(TsvUpdateState::usCheck, QStringLiteral("TsvFormUpdate.CheckUpgrade"));
    m_fetch = Fetch::List;
    // The empty file name keeps the list in memory. No exact size is known yet (-1), so
    // maxListBytes is the bound, 1 MiB by default.
    m_transfer.DownLoadFile(m_config.listUrl, QString(), -1, m_config.maxListBytes);
}

void UpdateProcess::transferFinished(bool ok)
{
    // Cleared before the step is handled, because listFetched sets m_fetch again for the
    // signature; clearing it afterwards would lose that.
    const Fetch fetch = std::exchange(m_fetch, Fetch::None);
    if (!ok) {
        const QString detail = transferDetail(m_transfer);
        if (fetch == Fetch::File)
            return downloadFailed(QStringLiteral("TsvFormUpdate.DownloadFailed"), detail);
        // Only the list or its signature was being fetched: the check failed.
        return SetUpdateState(TsvUpdateState::usCheck, QStringLiteral("TsvFormUpdate.CheckFailed"), true, detail);
    }
    switch (fetch) {
    case Fetch::List:
        return listFetched();
    case Fetch::Signature:
        return signatureFetched();
    case Fetch::File:
        return fileFetched();
    case Fetch::None:
        return;
    }
}

void UpdateProcess::listFetched()
{
    // Kept here because the next DownLoadFile resets the transfer's info, DownStream included.
    // Starting it from within the finished signal works, as the transfer has left dsRun by then.
    m_list = m_transfer.info().DownStream;
    m_fetch = Fetch::Signature;
    m_transfer.DownLoadFile(signatureUrl(m_config.listUrl), QString(), -1, kMaxSignatureBytes);
}

void UpdateProcess::signatureFetched()
{
    using UpdateSignature::Check;
    // m_list holds the received bytes, and CheckVersion later parses the same ones, so what was
    // signed is what is used.
    const Check check = UpdateSignature::verify(m_list, m_transfer.info().DownStream, m_config.publicKey);
    if (check != Check::Valid) {
        // The detail names the part that could not be read, the key setting or the signature file;
        // a plain mismatch has none.
        const QString detail = check == Check::BadPublicKey ? QStringLiteral("UpdatePublicKey")
                               : check == Check::BadSignature ? QStringLiteral("Update.ini.sig")
                                                              : QString();
        return SetUpdateState(TsvUpdateState::usCheck, QStringLiteral("TsvFormUpdate.ListNotSigned"), true, detail);
    }
    CheckVersion();
}

void UpdateProcess::CheckVersion()
{
    FUpdateInfo = UpdateList::ParseUpdateList(m_list);
    const auto own = UpdateVersion::ParseVersion(m_config.ownVersion);
    const auto offered = UpdateVersion::ParseVersion(FUpdateInfo.Version);
    // A list without a version reads as 0.0.0.0, never newer.
    if (UpdateVersion::CompareVersion(offered, own) <= 0)
        return SetUpdateState(TsvUpdateState::usUpdateOK, QStringLiteral("TsvFormUpdate.Itisthelatestversion"));
    m_newUpgrade = true;
    // m_newUpgrade stays true here, so the window can still tell that a newer version exists.
    // StartDownload therefore tests for usPackaged separately.
    if (!m_config.folderWritable(m_config.executable))
        return SetUpdateState(TsvUpdateState::usPackaged, QStringLiteral("TsvFormUpdate.PackageManaged"));
    SetUpdateState(TsvUpdateState::usInfo, QStringLiteral("TsvFormUpdate.Upgrade"));
}

void UpdateProcess::StartDownload()
{
    if (busy() || !m_newUpgrade || m_state == TsvUpdateState::usPackaged)
        return;
    // Every entry would replace this very executable; the list names one, and only
    // the first is taken, so a second can never overwrite the backup of the first.
    if (FUpdateInfo.FileList.isEmpty())
        return downloadFailed(QStringLiteral("TsvFormUpdate.DownloadFailed"), QStringLiteral("FileList"));
    const TFileInfo &entry = FUpdateInfo.FileList.first();
    const QUrl url(entry.FileURL);
    // Catches the parser's marks for unusable values: -1 for the size, an empty hash. Without an
    // exact size and a full 32-byte hash the download could not be verified, so nothing is
    // fetched.
    if (!usableFileUrl(url) || entry.FileSize <= 0 || entry.FileSHA256.size() != 32)
        return downloadFailed(QStringLiteral("TsvFormUpdate.DownloadFailed"), entry.FileURL);

    m_file = UpdateInstaller::filesFor(m_config.executable, entry.FileURL);
    // filesFor is given just the executable and the address, so the size and hash are added from
    // the list entry. m_file then carries everything the transfer, the verifier and the installer
    // need.
    m_file.FileSize = entry.FileSize;
    m_file.FileSHA256 = entry.FileSHA256;
    FUpdateInfo.FileIndex = 0;
    SetUpdateState(TsvUpdateState::usDown, QStringLiteral("TsvFormUpdate.DownloadNow"));
    m_fetch = Fetch::File;
    m_transfer.DownLoadFile(url, m_file.TempFile, m_file.FileSize);
}

void UpdateProcess::RetryDownload()
{
    // A failed check also offers Retry, but in usCheck; that one is repeated with CheckUpdate.
    // Here usDown with m_retry means that downloadFailed was the last step.
    if (m_state == TsvUpdateState::usDown && m_retry)
        StartDownload();
}

// Leaves m_newUpgrade and the parsed list as they are, so StartDownload can run again without a
// new check.
void UpdateProcess::downloadFailed(const QString &hintKey, const QString &detail)
{
    FUpdateInfo.FileIndex = -1;
    SetUpdateState(TsvUpdateState::usDown, hintKey, true, detail);
}

void UpdateProcess::fileFetched()
{
    SetUpdateState(TsvUpdateState::usVerify, QStringLiteral("TsvFormUpdate.Verifying"));
    m_verifier.start(m_file.TempFile, m_file.FileSize, m_file.FileSHA256);
}

void UpdateProcess::verified(FileVerifier::Result result)
{
    if (result != FileVerifier::Result::Match) {
        // The complete but wrong file is of no use to a retry, which starts again from the first
        // byte.
        QFile::remove(m_file.TempFile);
        return downloadFailed(QStringLiteral("TsvFormUpdate.FileRejected"), m_file.FileURL);
    }
    InstallUpdate();
}

// Reached from verified() alone, after a match. A failed swap offers no Retry and leaves
// m_installed as it was.
void UpdateProcess::InstallUpdate()
{
    SetUpdateState(TsvUpdateState::usUpdate, QStringLiteral("TsvFormUpdate.Installing"));
    const UpdateInstaller::Outcome outcome = UpdateInstaller::InstallUpdate(m_file, m_config.rename);
    FUpdateInfo.FileIndex = -1;
    if (!outcome.ok)
        return SetUpdateState(TsvUpdateState::usInstallFailed, QStringLiteral("TsvFormUpdate.InstallFailed"), false,
                              outcome.detail);
    // Set before the state changes, so that a receiver of changed() already finds restartOffered()
    // true.
    m_installed = true;
    SetUpdateState(TsvUpdateState::usUpdateOK, QStringLiteral("TsvFormUpdate.Installed"));
    emit readyToRestart();
}

void UpdateProcess::RestartProgram()
{
    if (m_installed)
        emit readyToRestart();
}

bool UpdateProcess::startNewProgram()
{
    // Only a program that now stands in place is started.
    if (!m_installed)
        return false;
    // On failure m_installed stays true and the restart can be asked for again. On success it is
    // cleared, so a second call returns false instead of starting the program twice.
    if (!m_config.startProgram(m_config.executable, m_config.arguments)) {
        SetUpdateState(TsvUpdateState::usUpdateOK, QStringLiteral("TsvFormUpdate.RestartFailed"), false,
                       m_config.executable);
        return false;
    }
    m_installed = false;
    SetUpdateState(TsvUpdateState::usUpdateOK, QStringLiteral("TsvFormUpdate.UpgradeSuccess"));
    return true;
}
