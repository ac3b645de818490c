// The batch download of files, from the main window's side: opening the dialog, the
// reply test that drives it, the progress bar and the refresh after the last file.
#include "tmain.h"

#include "link/textcodec.h"
#include "upload/batchdownloadbranch.h"
#include "upload/tsvformsvupfiles.h"

#include <QLabel>
#include <QProgressBar>

using namespace std::chrono_literals;

void Tmain::MenuUpFileClick()
{
    TsvFormsvUpFiles::Host host;
    host.language = FLanguage;
    host.linkIsOpen = [this] { return LinkIsOpen(); };
    host.link.sendText = [this](const QString &text) { SendData(text); };
    host.link.sendBytes = [this](const QByteArray &bytes) { return m_links.sendBytes(bytes); };
    host.link.carriesText = [this](const QString &text) { return linkCarriesText(text); };
    host.showProgress = [this](int percent) { showUpFileProgress(percent); };
    host.batchDone = [this](qint64 elapsedMs) {
        DebugLog(BatchUpload::elapsedLogLine(elapsedMs));
        // The board's list is read again once it has settled; the window, not the
        // dialog, owns the pause, so closing the dialog meanwhile does not lose it.
        QTimer::singleShot(100ms, this, [this] { requestFileList(); });
    };
    ShowUpFilesFrame(pMsg, std::move(host));
}

std::unique_ptr<ReplyBranch> Tmain::batchDownloadBranch()
{
    return std::make_unique<BatchDownloadBranch>([]() -> BatchUpload * {
        TsvFormsvUpFiles *frame = TsvFormsvUpFiles::UpFilesFrame();
        return frame ? frame->upload() : nullptr;
    });
}

bool Tmain::linkCarriesText(const QString &text) const
{
    // SendData writes GBK on serial links and 7-bit ASCII on TCP; anything else
    // arrives as "?".
    const QByteArray bytes = m_links.serialOpen() ? TextCodec::encodeSerial(text) : TextCodec::encodeTcp(text);
    return TextCodec::decodeGbk(bytes) == text;
}

void Tmain::showUpFileProgress(int percent)
{
    ProgressBar->setValue(percent);
    Label2->setText(QString::number(percent) + u'%');
}
